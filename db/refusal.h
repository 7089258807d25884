#pragma once

namespace db {

// What the client refused when it attached, where the user can set it right
// in the settings; None for every other failure.
enum class Refusal {
    None,
    LoginRefused,      // the user name and password were not accepted
    FileNotOpened,     // no database file could be opened where the name says
    ServerNotReached,  // no server answered at the name's host and port
    FileInUse,         // another program holds the file, with a database engine of its own
};

}  // namespace db
