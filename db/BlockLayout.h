#pragma once

#include "db/ParamMarkers.h"
#include "db/SqlType.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace db::detail {

// One input of a statement as the server describes it.
using InputType = SqlType;

// What one block holds. The server allows 256 INSERTs (each a context) and
// a declared input message of several MB; a block of 128 rows costs one
// round trip for that many rows, while larger ones took longer per row on
// this server (the bench's figures) and describe their inputs to the client
// in more than one round trip.
struct BlockLimits {
    int rows = 128;
    std::size_t messageBytes = 1 << 20; // the declared input message
    int params = 32767;                 // inputs of one statement
    qsizetype textBytes = 1 << 20;      // the statement's text
};

// The declaration of a block input that the server describes exactly as the
// given input; empty where no declaration does (a blob, an array, a
// character set or type this layer does not know).
QString declaredType(const InputType& input);

// The input a block declares for an input of the INSERT: the same, but for
// a blob, which the block takes as a VARCHAR of at most blobBytes in the
// blob's character set (OCTETS for a binary blob) that its INSERT assigns to
// the blob. None for a blob when blobBytes is 0, or for a blob of another
// subtype or of a character set this layer does not know.
std::optional<InputType> blockInput(const InputType& input, std::size_t blobBytes);

// Bytes rounded up to the 8-byte alignment a value keeps in a message.
constexpr std::size_t messageAligned(std::size_t bytes)
{
    return (bytes + 7) / 8 * 8;
}

// The most bytes one value of the input can take in a message, aligned, with
// its NULL indicator. A value goes in its own type (Param), so a text or a
// number may be sent where the server described something else; a text sent
// for a number or a date gets room for a few dozen characters.
std::size_t messageRoom(const InputType& input);

// An EXECUTE BLOCK that runs one INSERT for several rows: the INSERT's text
// once per row, each marker replaced by the block input declared with the
// type the server described for it ("P<row>_<marker>"). A last input, N,
// says how many of the rows to insert: the first N INSERTs run, the others
// are skipped, so that fewer rows go through a block prepared for more
// (their inputs NULL) without another prepare.
class BlockLayout {
public:
    // None when a block of at least two rows cannot be had: a marker's type
    // cannot be declared, or the limits leave room for one row only. A blob
    // input is declared as blockInput gives it for blobBytes.
    static std::optional<BlockLayout> make(const RewrittenSql& insert,
        const std::vector<InputType>& inputs, const BlockLimits& limits = {},
        std::size_t blobBytes = 0);

    int rows() const { return rows_; }               // the most rows one block holds
    std::size_t rowRoom() const { return rowRoom_; } // message bytes a row may take
    // The inputs as the block declares them, a blob's as its text.
    const std::vector<InputType>& inputs() const { return inputs_; }
    QString text(int rows) const; // the block for that many rows
    // The type of the count input that follows the rows' inputs.
    static InputType countInput();

private:
    BlockLayout() = default;
    QString declarations(int row) const;
    QString body(int row) const;

    std::vector<QString> segments_; // the INSERT's text around its markers
    std::vector<InputType> inputs_;
    std::vector<QString> types_; // declared type of each marker
    std::size_t rowRoom_ = 0;
    int rows_ = 0;
};

} // namespace db::detail
