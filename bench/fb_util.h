#pragma once

// Small helpers over the Firebird client C API for the benchmark's own
// programs (the generator and the plain fetch loop), which link the client
// library directly and use nothing of the project's database layer.

#include "bench/measure.h"

#include <ibase.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bench {

inline std::string statusText(const ISC_STATUS *status)
{
    std::string text;
    char buffer[1024];
    const ISC_STATUS *cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!text.empty())
            text += '\n';
        text += buffer;
    }
    return text;
}

[[noreturn]] inline void fail(const std::string &what, const ISC_STATUS *status)
{
    fail(what + ": " + statusText(status));
}

inline void check(const ISC_STATUS *status, const std::string &what)
{
    if (status[0] == 1 && status[1] != 0)
        fail(what, status);
}

// An attachment parameter block as the program builds one: SYSDBA, the
// password when given, ISO8859_1 text, file name as UTF-8.
class ParameterBlock {
public:
    ParameterBlock() { bytes_ += char(isc_dpb_version1); }
    void text(char code, const std::string &value)
    {
        bytes_ += code;
        bytes_ += char(value.size());
        bytes_ += value;
    }
    void number(char code, int value)
    {
        bytes_ += code;
        bytes_ += char(4);
        for (int shift = 0; shift < 32; shift += 8)
            bytes_ += char((unsigned(value) >> shift) & 0xFF);
    }
    const char *data() const { return bytes_.data(); }
    short size() const { return short(bytes_.size()); }

private:
    std::string bytes_;
};

inline ParameterBlock attachParameters(const std::string &password)
{
    ParameterBlock dpb;
    dpb.text(isc_dpb_user_name, "SYSDBA");
    if (!password.empty())
        dpb.text(isc_dpb_password, password);
    dpb.text(isc_dpb_lc_ctype, "ISO8859_1");
    dpb.text(isc_dpb_utf8_filename, "");
    return dpb;
}

}  // namespace bench
