; The Windows installer, atoll-<version>-win64-setup.exe. scripts/windows-installer
; builds it with Debian's makensis and defines:
;   VERSION   the project's version (1.0.0)
;   OUTFILE   the installer to write
;   ICON      atoll.ico, the program's own icon
;   PICTURE   the welcome and finish pages' picture (164 x 314 BMP), drawn by
;             the data generator as the icon is
;   LICENSE   the licence note shown before installing (LICENSES.txt)
;   FILES     a folder holding install-files.nsh and uninstall-files.nsh: the
;             File commands for every file of the release, and the Delete and
;             RMDir commands for exactly those files, made at build time
;   SIZE_KB   the installed size, for Add/Remove Programs
;
; It installs for the current user by default, with no administrator rights,
; into %LOCALAPPDATA%\Programs\Atoll; for every user of the machine into the
; 64-bit Program Files with /AllUsers (or the choice on its page), which needs
; the installer started as administrator. /D=<folder> (last on the command
; line) changes the folder; /Desktop adds a desktop shortcut in a silent run.
; /S runs silently; the uninstaller runs silently with /S.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestSupportedOS all

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include nsDialogs.nsh
!include Sections.nsh

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Atoll"
!define PUBLISHER "The Atoll developers"

Name "Atoll"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Atoll"
BrandingText "Atoll ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Atoll"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Atoll ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

Var AllUsers      ; 1: for every user (HKLM, Program Files); else the current user
Var UserDir       ; the per-user default folder, taken before any mode change
Var ModeRadioUser
Var ModeRadioAll

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${PICTURE}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\atoll.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Every registry value lives in the 64-bit view of the hive that matches the
; install: SHCTX is HKLM after SetShellVarContext all, HKCU otherwise.
Function ApplyMode
  ${If} $AllUsers == 1
    SetShellVarContext all
    ${If} $INSTDIR == $UserDir
      StrCpy $INSTDIR "$PROGRAMFILES64\Atoll"
    ${EndIf}
  ${Else}
    SetShellVarContext current
    ${If} $INSTDIR == "$PROGRAMFILES64\Atoll"
      StrCpy $INSTDIR $UserDir
    ${EndIf}
  ${EndIf}
FunctionEnd

; Writing to Program Files and HKLM needs an administrator.
Function CheckRights
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_OK|MB_ICONSTOP "Installing for every user needs administrator rights: start the installer as administrator, or install just for yourself." /SD IDOK
    ${If} ${Silent}
      SetErrorLevel 5 ; access denied
      Quit
    ${EndIf}
    Abort
  ${EndIf}
FunctionEnd

Function ModePage
  !insertmacro MUI_HEADER_TEXT "Who is Atoll for?" "Install it for yourself, or for everyone on this computer."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 0 100% 12u "Just for me (no administrator rights needed)"
  Pop $ModeRadioUser
  ${NSD_CreateRadioButton} 0 20u 100% 12u "For everyone on this computer (needs administrator rights)"
  Pop $ModeRadioAll
  ${If} $AllUsers == 1
    ${NSD_Check} $ModeRadioAll
  ${Else}
    ${NSD_Check} $ModeRadioUser
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $ModeRadioAll $0
  ${If} $0 == ${BST_CHECKED}
    Call CheckRights
    StrCpy $AllUsers 1
  ${Else}
    StrCpy $AllUsers 0
  ${EndIf}
  Call ApplyMode
FunctionEnd

Section "Atoll" SecGame
  SectionIn RO
  ; An earlier install in this hive: its own uninstaller first removes
  ; exactly the files it wrote, so no file of the old version stays behind
  ; and one entry remains.
  ReadRegStr $0 SHCTX "${UNINST_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "Removing the installed version from $0"
    ExecWait '"$0\uninstall.exe" /S _?=$0'
  ${EndIf}

  !include "${FILES}/install-files.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut starts the game in its own folder.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\Atoll.lnk" "$INSTDIR\atoll.exe" "" "$INSTDIR\atoll.exe" 0

  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayName" "Atoll"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\atoll.exe,0"
  WriteRegStr SHCTX "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINST_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoRepair" 1
SectionEnd

Section /o "Desktop shortcut" SecDesktop
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\Atoll.lnk" "$INSTDIR\atoll.exe" "" "$INSTDIR\atoll.exe" 0
SectionEnd

; After the sections, whose numbers it uses.
Function .onInit
  SetRegView 64
  StrCpy $UserDir "$LOCALAPPDATA\Programs\Atoll"
  StrCpy $AllUsers 0
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
    Call CheckRights
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/Desktop" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDesktop}
  ${EndIf}
  Call ApplyMode
FunctionEnd

; The uninstaller belongs to the hive whose entry names its folder.
Function un.onInit
  SetRegView 64
  ; Started from Add/Remove Programs, the uninstaller runs a copy of itself
  ; with the folder given as "_?=<folder>\": compare it without the slash.
  StrCpy $0 $INSTDIR "" -1
  ${If} $0 == "\"
    StrCpy $INSTDIR $INSTDIR -1
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    SetShellVarContext all
  ${EndIf}
FunctionEnd

; Only what the installer wrote goes: a file the player put in the folder
; stays, and so does the folder then.
Section "Uninstall"
  !include "${FILES}/uninstall-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Atoll.lnk"
  Delete "$DESKTOP\Atoll.lnk"
  ReadRegStr $0 SHCTX "${UNINST_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    DeleteRegKey SHCTX "${UNINST_KEY}"
  ${EndIf}
SectionEnd
