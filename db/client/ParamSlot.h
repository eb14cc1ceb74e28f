#pragma once

#include "db/client/Sqlda.h"
#include "db/Value.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <ibase.h>

#include <cstdint>
#include <vector>

namespace db {

class Statement;

// One named parameter of a prepared statement: the input variables of all
// its markers and the value they share. A value is sent in its own type (the
// variables' sqltype, sqlscale and sqllen are set to it), a date-time always
// as a time stamp; the server converts it to the type it described.
class ParamSlot {
public:
    ParamSlot(QString name, Statement& owner);
    ParamSlot(const ParamSlot&) = delete;
    ParamSlot& operator=(const ParamSlot&) = delete;

    void addVariable(XSQLVAR& variable);
    // NULL, in the described types; also what a statement's text set anew
    // leaves behind.
    void reset();

    const QString& name() const { return name_; }
    bool isNull() const { return indicator_ < 0; }

    // A blob parameter's value of up to inlineBlobBytes waits, bound as a
    // VARCHAR of the blob's character set (OCTETS for a binary blob), until
    // the statement runs: an INSERT sent alone then writes it into a new blob
    // here, one of a batch sends the text in its block. A larger value is
    // written into its blob when set.
    static constexpr qsizetype inlineBlobBytes = 32765;
    void createPendingBlob();

    void setNull();
    void setText(const QString& text);
    void setInteger(std::int32_t value);
    void setValue(const Value& value);
    void setDateTime(const QDateTime& value);

private:
    struct Described {
        XSQLVAR* variable;
        SqlType described; // as the server described it
    };

    bool isTextParam() const;
    bool isBlobParam() const;
    void sendEncoded(QStringView text);   // in code page 1251, then as sendBytes
    void sendBytes(QByteArrayView bytes); // as text, or as a blob for a blob parameter
    void sendText(QByteArrayView bytes);
    void bindText(QByteArrayView bytes); // as it is, for the server to judge its length
    unsigned short storeVarying(QByteArrayView bytes); // length and bytes; not NULL
    void sendBlob(QByteArrayView bytes);
    void writeBlob(QByteArrayView bytes); // into a new blob, bound by its id
    void sendDateTime(const DateTime& value);
    template <typename T>
    void sendFixed(short type, short scale, const T& value);
    void bindAll(short type, short scale, short length);
    // Points every variable at the shared value, typed as typeOf gives for
    // what the server described.
    template <typename TypeOf>
    void bindEach(TypeOf typeOf);

    QString name_;
    Statement& owner_;
    std::vector<Described> described_;
    std::vector<char> data_; // shared by every marker of the name
    QByteArray encoded_;     // the last text sent, in code page 1251
    QByteArray pendingBlob_; // the contents of a blob not yet written
    bool blobPending_ = false;
    short indicator_ = -1;
};

} // namespace db
