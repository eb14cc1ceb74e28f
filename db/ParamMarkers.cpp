#include "db/ParamMarkers.h"

namespace db {
namespace {

bool isNameChar(QChar c)
{
    return c.isLetter() || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
}

// Walks the text once, copying everything but markers; a marker becomes "?"
// and its name is recorded.
class MarkerRewriter {
public:
    explicit MarkerRewriter(const QString& sql)
        : sql_(sql)
    {
        out_.text.reserve(sql.size());
    }

    RewrittenSql run()
    {
        while (pos_ < sql_.size()) {
            const QChar c = sql_[pos_];
            if (c == u'\'' || c == u'"')
                copyQuoted(c);
            else if (c == u'/' && peek(1) == u'*')
                copyUntil(QStringLiteral("*/"), 2);
            else if (c == u'-' && peek(1) == u'-')
                copyUntil(QStringLiteral("\n"), 2);
            else if (c == u':')
                marker();
            else if (c == u'?')
                record(
                    QString(), pos_ + 1); // a place without a name: the names after it keep theirs
            else
                copy(1);
        }
        return std::move(out_);
    }

private:
    QChar peek(qsizetype ahead) const
    {
        const qsizetype at = pos_ + ahead;
        return at < sql_.size() ? sql_[at] : QChar();
    }

    void copy(qsizetype count)
    {
        out_.text += QStringView(sql_).mid(pos_, count);
        pos_ += count;
    }

    // Copies a literal or a quoted identifier up to its closing quote; a
    // doubled quote inside it is part of it. An unclosed one runs to the end.
    void copyQuoted(QChar quote)
    {
        const qsizetype end = quotedEnd(pos_, quote);
        copy((end < 0 ? sql_.size() : end) - pos_);
    }

    // Index just past the closing quote of the quoted text starting at
    // start, or -1 when it is not closed.
    qsizetype quotedEnd(qsizetype start, QChar quote) const
    {
        qsizetype at = start + 1;
        while (at < sql_.size()) {
            if (sql_[at] == quote) {
                if (at + 1 < sql_.size() && sql_[at + 1] == quote) {
                    at += 2;
                    continue;
                }
                return at + 1;
            }
            ++at;
        }
        return -1;
    }

    // Copies a comment from its opening (of openLength characters) through
    // the closing text, or to the end when it is not closed.
    void copyUntil(const QString& closing, qsizetype openLength)
    {
        const qsizetype found = sql_.indexOf(closing, pos_ + openLength);
        const qsizetype end = found < 0 ? sql_.size() : found + closing.size();
        copy(end - pos_);
    }

    void marker()
    {
        const QChar next = peek(1);
        if (next == u':') { // "::" is no marker; neither is what follows it
            copy(2);
            while (pos_ < sql_.size() && isNameChar(sql_[pos_]))
                copy(1);
            return;
        }
        if (next == u'"') {
            quotedMarker();
            return;
        }
        qsizetype end = pos_ + 1;
        while (end < sql_.size() && isNameChar(sql_[end]))
            ++end;
        if (end == pos_ + 1) {
            copy(1);
            return;
        }
        record(sql_.mid(pos_ + 1, end - pos_ - 1).toUpper(), end);
    }

    void quotedMarker()
    {
        const qsizetype start = pos_ + 1;
        const qsizetype end = quotedEnd(start, u'"');
        QString name = end < 0 ? QString() : sql_.mid(start + 1, end - start - 2);
        if (name.isEmpty()) {
            copy(1); // a lone ":" before a quoted identifier that is copied next
            return;
        }
        name.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        record(name, end);
    }

    void record(const QString& name, qsizetype end)
    {
        out_.markerPositions.push_back(out_.text.size());
        out_.text += u'?';
        out_.markerNames.append(name);
        pos_ = end;
    }

    const QString& sql_;
    qsizetype pos_ = 0;
    RewrittenSql out_;
};

} // namespace

RewrittenSql rewriteParamMarkers(const QString& sql)
{
    return MarkerRewriter(sql).run();
}

} // namespace db
