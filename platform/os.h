#pragma once

#include <QString>

#include <cstdio>

// What differs per operating system. A port to another system changes os_*.cpp only.
namespace platform {

// File name of the Firebird client library that the connection loads by default.
QString defaultClientLibraryName();

// Folder of the running executable, ending in the system's path separator.
QString executableFolder();

// Where a user reads the whole description of the program, options and all,
// as the end of --help names it: the manual page here ("man datumkontroll").
QString manualReference();

// The file the suite's programs read when they open path. On Windows a
// 32-bit program without a manifest (as the suites' are) that writes a file
// below Program Files writes it into the user's VirtualStore, and from then
// on reads that copy: where such a copy of path exists, that copy. Else,
// and here always, path.
QString fileAsTheSuiteReadsIt(const QString &path);

// The system's own text for an error code (errno here), without trailing blanks,
// line breaks or periods.
QString systemErrorText(int code);

// The C library's text for an errno value (what a failed fwrite or fopen
// leaves behind), trimmed as systemErrorText trims. The same as
// systemErrorText here; where the system numbers its own errors apart from
// errno (Windows), an errno must be told by this one.
QString errnoText(int error);

// The client library's messages (which quote database names) come in the
// system's 8-bit encoding (UTF-8 here, where file names are UTF-8 bytes).
QString fromClientEncoding(const QByteArray &bytes);

// Whether a window can be shown: a desktop session (DISPLAY or
// WAYLAND_DISPLAY here), or a window system named for Qt (QT_QPA_PLATFORM).
bool desktopAvailable();

// Whether standard error goes to a terminal (where a progress line is wanted).
bool standardErrorIsTerminal();

// Makes standard output and standard error ready for the command line: where
// a windowed program starts without them, the console of the program that
// started it; and no translation of line ends, so the log's bytes reach a
// file or pipe unchanged.
void prepareStandardStreams();

// Writes text to a standard stream at once: UTF-8 to a file or pipe, and to a
// console in whatever form that console shows it. False when not all of it
// got out (errno tells why).
bool writeText(std::FILE *stream, const QString &text);

// Writes a text for people to read later (the help), as programs of the
// system write it to a file or pipe: on Windows in the ANSI code page with
// CR LF, as the log is written, where writeText writes UTF-8; UTF-8 here.
// To a console as writeText. False when not all of it got out (errno).
bool writeDocumentText(std::FILE *stream, const QString &text);

// Whether the stream is a console that is given text rather than bytes: a
// Windows console, which would read bytes in its own (OEM) code page. Never
// here, where a terminal takes bytes as a file or pipe does.
bool isConsole(std::FILE *stream);

// The single-byte code page used for the saved log (Windows-1252 here, the
// code page the suite's other programs read).
QByteArray toAnsiCodePage(const QString &text);
// The text of bytes in that code page.
QString fromAnsiCodePage(QByteArrayView bytes);

// Qt's plugins from the program's own folder for them alone. Qt would also
// look in the application's folder, which on Windows is the suite's, and in
// the folders of QT_PLUGIN_PATH, and load a file there that says it is a
// plugin Qt asks for (a platform theme, say) into the program. Call before
// the application object exists, whose making loads the first plugins.
// Here Qt's plugins are the system's, and the list stays Qt's.
void usePluginsOnlyFromProgram();

// Tells the user that Qt could not start its window system; qtText is Qt's
// own message. Here one line on standard error, where the program was
// started from a terminal. The caller ends the process.
void reportStartFailure(const QString &qtText);

}  // namespace platform

namespace platform {

// The Firebird client converts file names through the C library's character
// set. Makes that UTF-8, as file names here are, when the process's locale
// says otherwise (the "C" locale of a service or a test). Idempotent.
void useUtf8ForFileNames();

}  // namespace platform
