/*
 * Turns failed client calls into exceptions. Attaching and starting a transaction each pass a
 * fresh Status to the call and check it before returning, so a caller gets a handle only on
 * success.
 */
#include "bench/scale/ClientCalls.h"

#include <stdexcept>
#include <string>

void Status::check(const char* what)
{
    // An error is a vector that opens with 1 and a nonzero code.
    if (vector_[0] != 1 || vector_[1] == 0)
        return;
    std::string message = what;
    char text[512];
    const ISC_STATUS* cursor = vector_;
    // Each call moves the cursor on to the next message and gives 0 when none is left.
    while (fb_interpret(text, sizeof text, &cursor) != 0)
        message += std::string(": ") + text;
    throw std::runtime_error(message);
}

isc_db_handle attach(
    const QString& connection, const QString& password, const QByteArray& characterSet)
{
    QByteArray dpb;
    const auto add = [&dpb](char tag, const QByteArray& value) {
        dpb += tag;
        // The length takes one byte, so a value may have at most 255 bytes.
        dpb += static_cast<char>(value.size());
        dpb += value;
    };
    dpb += static_cast<char>(isc_dpb_version1);
    add(isc_dpb_user_name, "SYSDBA");
    add(isc_dpb_password, password.toUtf8());
    add(isc_dpb_lc_ctype, characterSet);
    Status status;
    isc_db_handle db = 0;
    const QByteArray name = connection.toLocal8Bit();
    isc_attach_database(
        &status, 0, name.constData(), &db, static_cast<short>(dpb.size()), dpb.constData());
    status.check("attach");
    return db;
}

isc_tr_handle startTransaction(isc_db_handle* db, const std::vector<char>& tpb)
{
    Status status;
    isc_tr_handle tr = 0;
    isc_start_transaction(&status, &tr, 1, db, static_cast<unsigned short>(tpb.size()), tpb.data());
    status.check("start transaction");
    return tr;
}
