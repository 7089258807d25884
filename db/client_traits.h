#pragma once

#include <QString>

namespace db {

// What a client library tells of itself: Firebird's own entry points that
// it has, and the version text it gives (isc_get_client_version).
struct ClientSigns {
    bool hasInterpret = false;        // fb_interpret: Firebird 2.0 and later
    bool hasCancel = false;           // fb_cancel_operation: Firebird 2.5 and later
    bool hasMasterInterface = false;  // fb_get_master_interface: Firebird 3 and later
    QString versionText;              // empty where the client has no such call
};

// Whether the client reads every text of the attachment parameter block as
// UTF-8 when the block carries isc_dpb_utf8_filename: Firebird 3 and later.
// Firebird 2.5 takes the flag for the file name alone, older clients not at
// all; they send the texts as the system's bytes. Only a client that has
// Firebird's entry points of that version and names Firebird 3 or later in
// its version text counts: InterBase clients give version numbers of their
// own, and Firebird's own isc_get_client_major_version says 6, so a number
// alone tells nothing.
bool takesUtf8Parameters(const ClientSigns &signs);

}  // namespace db
