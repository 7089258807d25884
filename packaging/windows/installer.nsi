; The Windows installer. Into the folder the user picks, which is the Tovek
; suite's folder where tovek.ini lives, it puts the program: datumkontroll.exe,
; datumkontroll.com and the folder datumkontroll with everything else, and
; its own uninstaller, datumkontroll-avinstallera.exe. Nothing else: the
; suite's programs and libraries, and any other program's, stay as they are.
; A shortcut in the Start menu for all users, and an entry under Add/Remove
; Programs for that folder, so that two suites on one machine keep one each.
; Runs silently with /S /D=FOLDER; /BITS=32 or /BITS=64 (before /D=) names
; the program's width instead of the installer's choice.
;
; It runs with administrator rights in a folder that ordinary users may be
; able to change (a suite's folder made directly under C:\ is), so it runs
; nothing from there: an older version in the folder goes by the list of
; files that it recorded under its Add/Remove Programs entry, and the
; installer says when the folder is open to ordinary users. A copy of the
; program that runs from the folder (in any session) stops it before it
; changes anything; a file that is in use anyway is put in place when Windows
; restarts, and the exit status is then 3010, as for other installers that
; need a restart. What it did, it writes to datumkontroll\installation.log.
;
; Defined by scripts/windows/build.sh: VERSION, BITS (64 or 32), SIZE_KB,
; FILES_DIR (install-files.nsh, uninstall-files.nsh, recorded-files.nsh, made
; by scripts/windows/nsis_lists.sh), OUTFILE, ICON, and SIGN where the files
; are signed (scripts/windows/sign.sh).
;
; BITS "both" (scripts/windows/build-dual.sh) carries the 64-bit and the
; 32-bit program and installs the one that can load the suite's client
; (PickWidth). It is a 32-bit installer, so that it runs on either Windows.
; FILES_DIR then holds the lists with -64 and -32 in their names, and
; SIZE_KB_32 is the 32-bit program's size.

Unicode true
!if "${BITS}" == "64"
  Target amd64-unicode
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_ROOT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALLER "datumkontroll-avinstallera.exe"
!define LOG_FILE "datumkontroll\installation.log"
; The exit status when files wait for Windows' restart (ERROR_SUCCESS_REBOOT_REQUIRED).
!define RESTART_STATUS 3010

!ifdef SIGN
  ; The installer and the uninstaller it carries, each once written.
  !finalize '${SIGN} "%1"'
  !uninstfinalize '${SIGN} "%1"'
!endif

Name "Datumkontroll ${VERSION}"
OutFile "${OUTFILE}"
!if "${BITS}" == "64"
  !define DEFAULT_DIR "$PROGRAMFILES64\Tovek"
!else
  !define DEFAULT_DIR "$PROGRAMFILES32\Tovek"
!endif
InstallDir "${DEFAULT_DIR}"
BrandingText "Datumkontroll ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

Var UninstallKey
Var Shortcut
Var Log
Var AskedBits
Var OpenToUsers

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_DIRECTORYPAGE_TEXT_TOP "Välj mappen där Tovek-programmen och tovek.ini ligger. Datumkontroll läser tovek.ini i sin egen mapp."
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckSuiteFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Swedish"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SWEDISH} "ProductName" "Datumkontroll"
VIAddVersionKey /LANG=${LANG_SWEDISH} "CompanyName" "Tovek"
VIAddVersionKey /LANG=${LANG_SWEDISH} "FileDescription" "Installation av Datumkontroll"
VIAddVersionKey /LANG=${LANG_SWEDISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SWEDISH} "LegalCopyright" "Tovek"

; A line of the list of details, and of the installation's log once it is
; open (the uninstaller has none).
!macro LOG TEXT
  DetailPrint "${TEXT}"
  ${If} $Log != ""
    FileWriteUTF16LE $Log "${TEXT}$\r$\n"
  ${EndIf}
!macroend

; The lines of install-files*.nsh: one file of the program into $OUTDIR.
; Where the file there is in use and cannot be replaced now, the new one
; waits beside it and takes its place when Windows restarts.
!macro PUT_FILE SOURCE NAME
  ClearErrors
  File "${SOURCE}"
  ${If} ${Errors}
    Delete "$OUTDIR\${NAME}.ny"
    File "/oname=${NAME}.ny" "${SOURCE}"
    Rename /REBOOTOK "$OUTDIR\${NAME}.ny" "$OUTDIR\${NAME}"
    !insertmacro LOG "$OUTDIR\${NAME} används: den nya filen läggs på plats när datorn startas om."
  ${EndIf}
!macroend

; The lines of uninstall-files*.nsh: one file, or one folder, of the program
; to remove. DROP_OPTION is /REBOOTOK in the uninstaller (what is in use goes
; when Windows restarts, and so does a folder that holds it) and empty in the
; installer, whose new files take the old ones' places.
!macro DROP_FILE NAME
  Delete ${DROP_OPTION} "$INSTDIR\${NAME}"
!macroend
!macro DROP_FOLDER NAME
  RMDir "$INSTDIR\${NAME}"
!if "${DROP_OPTION}" == "/REBOOTOK"
  ${If} ${RebootFlag}
  ${AndIf} ${FileExists} "$INSTDIR\${NAME}\*.*"
    RMDir /REBOOTOK "$INSTDIR\${NAME}"
  ${EndIf}
!endif
!macroend

!macro DEFINE_FOLDER_FUNCTIONS un
; Push a text; pops into $0 with "/" for each "\".
Function ${un}Slashed
  Exch $1
  Push $2
  Push $3
  StrCpy $0 ""
  StrCpy $2 0
  ${Do}
    StrCpy $3 $1 1 $2
    ${IfThen} $3 == "" ${|} ${ExitDo} ${|}
    ${IfThen} $3 == "\" ${|} StrCpy $3 "/" ${|}
    StrCpy $0 "$0$3"
    IntOp $2 $2 + 1
  ${Loop}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; The names that belong to one folder's installation: its Add/Remove
; Programs entry ($UninstallKey; a key's name cannot hold "\", so the folder
; is written with "/") and its Start-menu shortcut ($Shortcut), named after
; the whole folder, its parts between " › " (a file's name can hold neither
; "\" nor ":"): "Datumkontroll (C › Program Files (x86) › Tovek)".
Function ${un}FolderNames
  Push $0
  Push $1
  Push $2
  Push $INSTDIR
  Call ${un}Slashed
  StrCpy $UninstallKey "${UNINSTALL_ROOT}\Datumkontroll $0"
  StrCpy $0 ""
  StrCpy $1 0
  ${Do}
    StrCpy $2 $INSTDIR 1 $1
    ${IfThen} $2 == "" ${|} ${ExitDo} ${|}
    ${If} $2 == "\"
      StrCpy $0 "$0 › "
    ${ElseIf} $2 != ":"
      StrCpy $0 "$0$2"
    ${EndIf}
    IntOp $1 $1 + 1
  ${Loop}
  ; A drive's root ends in "\"; a network folder begins with "\\".
  ${Do}
    StrCpy $1 $0 3 -3
    ${IfThen} $1 != " › " ${|} ${ExitDo} ${|}
    StrCpy $0 $0 -3
  ${Loop}
  ${Do}
    StrCpy $1 $0 3
    ${IfThen} $1 != " › " ${|} ${ExitDo} ${|}
    StrCpy $0 $0 "" 3
  ${Loop}
  StrCpy $Shortcut "$SMPROGRAMS\Datumkontroll ($0).lnk"
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Whether a copy of the program runs from $INSTDIR, in any session: each copy
; holds a mutex named after its folder (app/folder_mutex_windows.cpp forms
; the same name: "Global\Datumkontroll " and the folder's long path in
; capitals, with "/" for "\"). Opened, or refused (a copy of another user
; with other rights), it is there. $0: 1 or 0.
Function ${un}ProgramRunning
  Push $1
  Push $2
  System::Call 'kernel32::GetLongPathNameW(w "$INSTDIR", w .r1, i ${NSIS_MAX_STRLEN}) i .r2'
  ${If} $2 == 0
  ${OrIf} $2 >= ${NSIS_MAX_STRLEN}
    StrCpy $1 $INSTDIR
  ${EndIf}
  System::Call 'user32::CharUpperW(w r1r1)'
  Push $1
  Call ${un}Slashed
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Global\Datumkontroll $0") p .r1 ?e'
  Pop $2
  ${If} $1 P<> 0
    System::Call 'kernel32::CloseHandle(p r1)'
    StrCpy $0 1
  ${ElseIf} $2 == 5  ; ERROR_ACCESS_DENIED
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
  Pop $2
  Pop $1
FunctionEnd

; Before anything changes: while a copy of the program runs from the folder,
; the user is asked to close it; silently, or when the user gives up, the
; installer or uninstaller ends with status 2 and changes nothing.
Function ${un}RefuseWhileRunning
  Push $0
  ${Do}
    Call ${un}ProgramRunning
    ${IfThen} $0 == 0 ${|} ${ExitDo} ${|}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Datumkontroll körs från $INSTDIR, kanske av en annan användare. Stäng programmet och försök igen." /SD IDCANCEL IDRETRY`
      DetailPrint "Datumkontroll körs från $INSTDIR: ingenting har ändrats."
      SetErrorLevel 2
      Abort
    ${EndIf}
  ${Loop}
  Pop $0
FunctionEnd

; Files waiting for Windows' restart: the user is told, and the exit status
; says so.
Function ${un}AskForRestart
  ${If} ${RebootFlag}
    !insertmacro LOG "Filer som används läggs på plats när datorn startas om."
    SetErrorLevel ${RESTART_STATUS}
    ${If} ${Cmd} `MessageBox MB_YESNO|MB_ICONINFORMATION "Några filer används och läggs på plats när datorn startas om. Vill du starta om nu?" /SD IDNO IDYES`
      Reboot
    ${EndIf}
  ${EndIf}
FunctionEnd
!macroend
!insertmacro DEFINE_FOLDER_FUNCTIONS ""
!insertmacro DEFINE_FOLDER_FUNCTIONS "un."

; Program Files (x86) on 64-bit Windows, where the suites' 32-bit programs
; live, else Program Files, into $0. The 64-bit view's "ProgramFilesDir
; (x86)" (.onInit has set that view) names it on Windows and in Wine with or
; without its 32-bit part; NSIS's $PROGRAMFILES32 comes from the 32-bit
; view, which a Wine without its 32-bit part leaves at Program Files.
Function ProgramFilesX86
  ReadRegStr $0 HKLM "Software\Microsoft\Windows\CurrentVersion" "ProgramFilesDir (x86)"
  ${If} $0 == ""
    ReadEnvStr $0 "ProgramFiles(x86)"
  ${EndIf}
  ${If} $0 == ""
    StrCpy $0 $PROGRAMFILES32
  ${EndIf}
FunctionEnd

; BASE\Tovek, else the first folder just below BASE that holds tovek.ini,
; into $0; empty when there is none.
Function FindSuiteBelow
  Exch $1
  Push $2
  Push $3
  StrCpy $0 ""
  ${If} ${FileExists} "$1\Tovek\tovek.ini"
    StrCpy $0 "$1\Tovek"
  ${Else}
    FindFirst $2 $3 "$1\*"
    ${DoWhile} $3 != ""
      ${If} $3 != "."
      ${AndIf} $3 != ".."
      ${AndIf} ${FileExists} "$1\$3\tovek.ini"
        StrCpy $0 "$1\$3"
        ${Break}
      ${EndIf}
      FindNext $2 $3
    ${Loop}
    FindClose $2
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; A refusal at the start, before anything changes: a box, or silently only
; the exit status 2.
!macro REFUSE TEXT
  MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
  SetErrorLevel 2
  Abort
!macroend

Function .onInit
!if "${BITS}" == "64"
  ${IfNot} ${RunningX64}
    !insertmacro REFUSE "Den här installationen är för 64-bitars Windows."
  ${EndIf}
!endif
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/BITS=" $AskedBits
  ${If} ${Errors}
    StrCpy $AskedBits ""
  ${ElseIf} $AskedBits != 32
  ${AndIf} $AskedBits != 64
    !insertmacro REFUSE "/BITS= tar 32 eller 64, inte $\"$AskedBits$\"."
!if "${BITS}" == "both"
  ${ElseIf} $AskedBits == 64
  ${AndIfNot} ${RunningX64}
    !insertmacro REFUSE "64-bitarsprogrammet går inte att köra på 32-bitars Windows."
!else
  ${ElseIf} $AskedBits != ${BITS}
    !insertmacro REFUSE "Den här installationen har bara ${BITS}-bitarsprogrammet."
!endif
  ${EndIf}
  ; The folder follows the suite: where the default has no tovek.ini (and
  ; no /D= named another), the first suite found in the program folders.
  ${IfNot} ${FileExists} "$INSTDIR\tovek.ini"
  ${AndIf} $INSTDIR == "${DEFAULT_DIR}"
    Call ProgramFilesX86
    Push $0
    Call FindSuiteBelow
    ${If} $0 == ""
    ${AndIf} ${RunningX64}
      Push $PROGRAMFILES64
      Call FindSuiteBelow
    ${EndIf}
    ${If} $0 != ""
      StrCpy $INSTDIR $0
    ${EndIf}
  ${EndIf}
FunctionEnd

; The program reads tovek.ini beside itself: a folder without one is most
; likely not the suite's.
Function CheckSuiteFolder
  ${IfNot} ${FileExists} "$INSTDIR\tovek.ini"
    MessageBox MB_YESNO|MB_ICONEXCLAMATION "Det finns ingen tovek.ini i $INSTDIR.$\r$\n$\r$\nDatumkontroll läser tovek.ini i sin egen mapp och behöver installeras i Tovek-programmens mapp. Installera här ändå?" /SD IDYES IDYES +2
    Abort
  ${EndIf}
FunctionEnd

; Whether ordinary users may change what lies in $INSTDIR: an entry of the
; folder's access list lets Everyone, Users, Authenticated Users, INTERACTIVE
; or a domain's Domain Users add, replace or delete files there, or change
; the folder's rights or owner (as a folder made directly under C:\ lets
; Authenticated Users). Entries that deny are not weighed: a folder that
; needs them is told as open. $0: 1 or 0.
Function FolderOpenToUsers
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  StrCpy $0 0
  ; SE_FILE_OBJECT, DACL_SECURITY_INFORMATION
  System::Call 'advapi32::GetNamedSecurityInfoW(w "$INSTDIR", i 1, i 4, p 0, p 0, *p .r1, p 0, *p .r2) i .r3'
  ${If} $3 == 0
  ${AndIf} $1 P<> 0
    System::Call '*$1(&i1, &i1, &i2, &i2 .r3)'  ; the ACL's header: its count of entries
    StrCpy $4 0
    ${DoWhile} $4 < $3
      System::Call 'advapi32::GetAce(p r1, i r4, *p .r5) i .r6'
      ${If} $6 != 0
        System::Call '*$5(&i1 .r6, &i1, &i2, i .r7)'  ; type, flags, size, rights
        ; FILE_ADD_FILE, FILE_ADD_SUBDIRECTORY, FILE_DELETE_CHILD, DELETE,
        ; WRITE_DAC, WRITE_OWNER, GENERIC_ALL, GENERIC_WRITE
        IntOp $7 $7 & 0x500D0046
        ${If} $6 == 0  ; ACCESS_ALLOWED_ACE_TYPE
        ${AndIf} $7 != 0
          IntPtrOp $5 $5 + 8  ; the SID follows the rights
          System::Call 'advapi32::ConvertSidToStringSidW(p r5, *p .r6) i .r7'
          ${If} $7 != 0
            System::Call 'kernel32::lstrcpynW(t .r7, p r6, i ${NSIS_MAX_STRLEN})'
            System::Call 'kernel32::LocalFree(p r6)'
            StrCpy $6 $7 9
            StrCpy $5 $7 "" -4
            ${If} $7 == "S-1-1-0"
            ${OrIf} $7 == "S-1-5-32-545"
            ${OrIf} $7 == "S-1-5-11"
            ${OrIf} $7 == "S-1-5-4"
            ${OrIf} $6$5 == "S-1-5-21--513"
              StrCpy $0 1
              ${Break}
            ${EndIf}
          ${EndIf}
        ${EndIf}
      ${EndIf}
      IntOp $4 $4 + 1
    ${Loop}
  ${EndIf}
  ${If} $2 P<> 0
    System::Call 'kernel32::LocalFree(p r2)'
  ${EndIf}
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

!if "${BITS}" == "both"
Var Bits

; The machine field of a Windows DLL's header: 332 (0x14C) for 32-bit
; programs, 34404 (0x8664) for 64-bit ones, 0 when the file is none.
; Push the path; pops into $0.
Function MachineOf
  Exch $1
  Push $2
  Push $3
  Push $4
  StrCpy $0 0
  ClearErrors
  FileOpen $2 $1 r
  IfErrors done
  ; The DOS header's e_lfanew at 60 points at "PE\0\0", then the machine.
  FileSeek $2 60 SET
  FileReadWord $2 $3
  FileReadWord $2 $4
  IntOp $4 $4 << 16
  IntOp $3 $3 | $4
  FileSeek $2 $3 SET
  FileReadWord $2 $4
  ${If} $4 == 17744  ; "PE" read as a little-endian word
    FileSeek $2 2 CUR
    FileReadWord $2 $0
  ${EndIf}
  FileClose $2
  IfErrors 0 done
  StrCpy $0 0
done:
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Push the path of a client and the width (32 or 64) it must have; pops into
; $0 the path where a client of that width lies there, else empty.
Function ClientOfWidth
  Exch $1  ; width
  Exch
  Exch $2  ; path
  Push $3
  StrCpy $3 34404
  ${IfThen} $1 == 32 ${|} StrCpy $3 332 ${|}
  Push $2
  Call MachineOf
  ${If} $0 == $3
    StrCpy $0 $2
  ${Else}
    StrCpy $0 ""
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Push a width (32 or 64); pops into $0 the client that the program of that
; width loads where the suite's folder has none, or empty: fbclient.dll of
; the Firebird that the registry names in that width's view, then the one in
; that width's system folder, then gds32.dll there
; (platform/dynamic_library_windows.cpp searches the same way).
Function InstalledClient
  Exch $1
  Push $2
  ${If} $1 == 64
    SetRegView 64
  ${Else}
    SetRegView 32
  ${EndIf}
  ReadRegStr $2 HKLM "SOFTWARE\Firebird Project\Firebird Server\Instances" "DefaultInstance"
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  StrCpy $0 ""
  ${If} $2 != ""
    ; The folder as the Firebird installer writes it, ending in "\".
    StrCpy $0 $2 1 -1
    ${IfThen} $0 == "\" ${|} StrCpy $2 $2 -1 ${|}
    Push "$2\fbclient.dll"
    Push $1
    Call ClientOfWidth
    ${If} $0 == ""
      Push "$2\bin\fbclient.dll"
      Push $1
      Call ClientOfWidth
    ${EndIf}
  ${EndIf}
  ${If} $0 == ""
    ; The 32-bit installer sees the 64-bit system folder only with its
    ; redirection off, and the 32-bit one as SysWOW64.
    ${If} $1 == 64
      ${DisableX64FSRedirection}
      StrCpy $2 "$WINDIR\System32"
    ${ElseIf} ${RunningX64}
      StrCpy $2 "$WINDIR\SysWOW64"
    ${Else}
      StrCpy $2 "$WINDIR\System32"
    ${EndIf}
    Push "$2\fbclient.dll"
    Push $1
    Call ClientOfWidth
    ${If} $0 == ""
      Push "$2\gds32.dll"
      Push $1
      Call ClientOfWidth
    ${EndIf}
    ${If} $1 == 64
      ${EnableX64FSRedirection}
    ${EndIf}
  ${EndIf}
  Pop $2
  Pop $1
FunctionEnd

; The program must have the width of the client it loads, and it looks for
; one as platform/dynamic_library_windows.cpp does: beside itself gds32.dll,
; then fbclient.dll, and the first of them that is a Windows library decides;
; without one, the installed clients: the 64-bit program where a 64-bit one
; is installed, the 32-bit program where only a 32-bit one is; without any,
; the width of Windows. /BITS= goes before all that.
Function PickWidth
  ${If} ${RunningX64}
    StrCpy $Bits 64
  ${Else}
    StrCpy $Bits 32
  ${EndIf}
  ${If} $AskedBits != ""
    StrCpy $Bits $AskedBits
    !insertmacro LOG "/BITS=$Bits: $Bits-bitarsprogrammet installeras."
    Return
  ${EndIf}
  ${ForEach} $1 0 1 + 1
    ${If} $1 == 0
      StrCpy $2 "gds32.dll"
    ${Else}
      StrCpy $2 "fbclient.dll"
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR\$2"
      Push "$INSTDIR\$2"
      Call MachineOf
      ${If} $0 == 332
        StrCpy $Bits 32
        !insertmacro LOG "$2 i mappen är 32-bitars: 32-bitarsprogrammet installeras, som kan läsa in det."
        Return
      ${ElseIf} $0 == 34404
      ${AndIf} ${RunningX64}
        StrCpy $Bits 64
        !insertmacro LOG "$2 i mappen är 64-bitars: 64-bitarsprogrammet installeras, som kan läsa in det."
        Return
      ${ElseIf} $0 == 34404
        !insertmacro LOG "$2 i mappen är 64-bitars, och 64-bitarsprogram går inte att köra på 32-bitars Windows: 32-bitarsprogrammet installeras."
        Return
      ${Else}
        !insertmacro LOG "$2 i mappen går inte att läsa som ett Windows-bibliotek."
      ${EndIf}
    ${EndIf}
  ${Next}
  StrCpy $2 ""
  ${If} ${RunningX64}
    Push 64
    Call InstalledClient
    StrCpy $2 $0
  ${EndIf}
  Push 32
  Call InstalledClient
  ${If} $2 != ""
    StrCpy $Bits 64
    !insertmacro LOG "Ingen Firebird-klient i mappen; en för 64-bitarsprogram är installerad ($2): 64-bitarsprogrammet installeras."
  ${ElseIf} $0 != ""
    StrCpy $Bits 32
    !insertmacro LOG "Ingen Firebird-klient i mappen, och bara en för 32-bitarsprogram är installerad ($0): 32-bitarsprogrammet installeras, som kan läsa in den."
  ${Else}
    !insertmacro LOG "Ingen Firebird-klient i mappen och ingen installerad: $Bits-bitarsprogrammet installeras, som Windows. Det behöver en Firebird-klient (gds32.dll eller fbclient.dll) för $Bits-bitarsprogram."
  ${EndIf}
FunctionEnd
!endif

; The version already in this folder goes first, without running anything
; of the folder's (its uninstaller could have been replaced by anyone who
; may change files there): by the list of files that it recorded under its
; entry, files first, then folders from the inside out, a folder's name
; ending in "\". A version that recorded none goes by the names this one
; knows. What is in use stays, for the new files to take its place.
Function RemoveOlderVersion
  Push $0
  Push $1
  Push $2
  ClearErrors
  ReadRegStr $0 HKLM "$UninstallKey\Files" 1
  ${If} ${Errors}
    ${IfNot} ${FileExists} "$INSTDIR\${UNINSTALLER}"
      Goto done
    ${EndIf}
    !insertmacro LOG "Tar bort den tidigare versionen i $INSTDIR efter den här versionens filnamn (den sparade ingen lista över sina filer)."
    !define DROP_OPTION ""
!if "${BITS}" == "both"
    !include "${FILES_DIR}/uninstall-files-64.nsh"
    !include "${FILES_DIR}/uninstall-files-32.nsh"
!else
    !include "${FILES_DIR}/uninstall-files.nsh"
!endif
    !undef DROP_OPTION
    ; Its shortcut was named after the folder's last part.
    ${GetFileName} $INSTDIR $0
    Delete "$SMPROGRAMS\Datumkontroll ($0).lnk"
    Goto done
  ${EndIf}
  !insertmacro LOG "Tar bort den tidigare versionen i $INSTDIR efter dess lista över filer."
  StrCpy $1 1
  ${Do}
    ClearErrors
    ReadRegStr $0 HKLM "$UninstallKey\Files" $1
    ${IfThen} ${Errors} ${|} ${ExitDo} ${|}
    StrCpy $2 $0 1 -1
    ${If} $2 == "\"
      StrCpy $0 $0 -1
      RMDir "$INSTDIR\$0"
    ${Else}
      Delete "$INSTDIR\$0"
    ${EndIf}
    IntOp $1 $1 + 1
  ${Loop}
done:
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

Section "Datumkontroll"
  SetShellVarContext all
  Call FolderNames
  Call RefuseWhileRunning
  Call FolderOpenToUsers
  StrCpy $OpenToUsers $0
  ${If} $OpenToUsers == 1
    ${IfNot} ${Cmd} `MessageBox MB_YESNO|MB_ICONEXCLAMATION "Vanliga användare kan ändra filer i $INSTDIR. Den som kan det kan byta ut program och bibliotek där, också dem som Tovek-programmen och Datumkontroll läser in, och få dem körda av andra användare, även av administratörer. Installationen kan inte göra mappen säker: be den som sköter datorn att låta bara administratörer ändra i den.$\r$\n$\r$\nInstallera ändå?" /SD IDYES IDYES`
      SetErrorLevel 1
      Abort
    ${EndIf}
  ${EndIf}
  ; From here on the folder changes, and the log tells how.
  CreateDirectory "$INSTDIR\datumkontroll"
  Delete "$INSTDIR\${LOG_FILE}"
  FileOpen $Log "$INSTDIR\${LOG_FILE}" w
  FileWriteUTF16LE /BOM $Log ""
  !insertmacro LOG "Datumkontroll ${VERSION} installeras i $INSTDIR."
  ${If} $OpenToUsers == 1
    !insertmacro LOG "Varning: vanliga användare kan ändra filer i $INSTDIR (mappens behörigheter). Den som kan det kan byta ut program och bibliotek där och få dem körda av andra användare, även av administratörer. Installationen kan inte göra mappen säker: låt bara administratörer ändra i den."
  ${EndIf}
  Call RemoveOlderVersion
  SetOverwrite try
  SetOutPath "$INSTDIR"
!if "${BITS}" == "both"
  Call PickWidth
  ${If} $Bits == 64
    !include "${FILES_DIR}/install-files-64.nsh"
  ${Else}
    !include "${FILES_DIR}/install-files-32.nsh"
  ${EndIf}
!else
  !include "${FILES_DIR}/install-files.nsh"
!endif
  SetOverwrite on
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortCut "$Shortcut" "$INSTDIR\datumkontroll.exe" "" "$INSTDIR\datumkontroll.exe" 0
  WriteRegStr HKLM "$UninstallKey" "DisplayName" "Datumkontroll ($INSTDIR)"
  WriteRegStr HKLM "$UninstallKey" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "$UninstallKey" "Publisher" "Tovek"
  WriteRegStr HKLM "$UninstallKey" "DisplayIcon" "$INSTDIR\datumkontroll.exe"
  WriteRegStr HKLM "$UninstallKey" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "$UninstallKey" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "$UninstallKey" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "$UninstallKey" "NoModify" 1
  WriteRegDWORD HKLM "$UninstallKey" "NoRepair" 1
  ; What this version put here, for the next version to take away.
  DeleteRegKey HKLM "$UninstallKey\Files"
!if "${BITS}" == "both"
  ; The uninstaller takes back the files of the width installed here.
  WriteRegDWORD HKLM "$UninstallKey" "Bits" $Bits
  ${If} $Bits == 64
    WriteRegDWORD HKLM "$UninstallKey" "EstimatedSize" ${SIZE_KB}
    !include "${FILES_DIR}/recorded-files-64.nsh"
  ${Else}
    WriteRegDWORD HKLM "$UninstallKey" "EstimatedSize" ${SIZE_KB_32}
    !include "${FILES_DIR}/recorded-files-32.nsh"
  ${EndIf}
!else
  WriteRegDWORD HKLM "$UninstallKey" "EstimatedSize" ${SIZE_KB}
  !include "${FILES_DIR}/recorded-files.nsh"
!endif
  Call AskForRestart
  !insertmacro LOG "Klart."
  FileClose $Log
  StrCpy $Log ""
SectionEnd

Function un.onInit
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
FunctionEnd

; Only what the installer put there goes: tovek.ini, the suite's programs and
; anything else in the folder stay, and so does the folder when anything is
; left in it. What is in use goes when Windows restarts.
Section "Uninstall"
  SetShellVarContext all
  Call un.FolderNames
  Call un.RefuseWhileRunning
  Delete /REBOOTOK "$INSTDIR\${LOG_FILE}"
  !define DROP_OPTION "/REBOOTOK"
!if "${BITS}" == "both"
  ; The files of the width installed here; where the entry does not say
  ; which, those of both.
  ReadRegDWORD $0 HKLM "$UninstallKey" "Bits"
  ${If} $0 != 64
    !include "${FILES_DIR}/uninstall-files-32.nsh"
  ${EndIf}
  ${If} $0 != 32
    !include "${FILES_DIR}/uninstall-files-64.nsh"
  ${EndIf}
!else
  !include "${FILES_DIR}/uninstall-files.nsh"
!endif
  !undef DROP_OPTION
  Delete "$Shortcut"
  Delete "$INSTDIR\${UNINSTALLER}"
  DeleteRegKey HKLM "$UninstallKey"
  RMDir "$INSTDIR"
  Call un.AskForRestart
SectionEnd
