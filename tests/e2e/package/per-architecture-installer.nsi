; The Windows installer of Velorin, one per architecture. scripts/package
; builds both:
;   makensis -DVERSION=1.0.0 -DARCH=x64 -DSCR=build/win64/velorin.scr \
;            -DROOT=<repository> -DOUTFILE=dist/velorin-setup-1.0.0-x64.exe \
;            [-DLICENSE_TXT=<the licence as Windows text>] velorin.nsi
;
; It puts velorin.scr into the system folder of a Windows of its own
; architecture, registers an uninstaller in Apps & features and, when the
; user keeps that option, makes Velorin the current screen saver.
;
; Command line (besides NSIS's own /S for a silent run):
;   installer   /NOCURRENT        leave the current screen saver as it is
;   uninstaller /REMOVESETTINGS   also delete the user's settings
;                                 (HKCU\Software\Velorin)

!ifndef VERSION | ARCH
  !error "define VERSION and ARCH"
!endif
!ifndef SCR | ROOT | OUTFILE
  !error "define SCR, ROOT and OUTFILE"
!endif
!ifndef LICENSE_TXT
  !define LICENSE_TXT "${ROOT}/LICENSE"
!endif

!if "${ARCH}" == "x64"
  ; A 64-bit program: $SYSDIR is the real System32, not SysWOW64, and the
  ; registry is the 64-bit view, with no redirection to switch off.
  Target amd64-unicode
  !define OTHER_ARCH x86
  !define WINDOWS_KIND "64-bit"
!else if "${ARCH}" == "x86"
  ; Runs only on 32-bit Windows (see .onInit), where $SYSDIR is System32.
  Target x86-unicode
  !define OTHER_ARCH x64
  !define WINDOWS_KIND "32-bit"
!else
  !error "ARCH must be x64 or x86"
!endif

!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include x64.nsh
!include MUI2.nsh

!define PRODUCT "Velorin"
!define PUBLISHER "The Velorin developers"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velorin"
!define SETTINGS_KEY "Software\Velorin"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SPI_SETSCREENSAVEACTIVE 17
!define SPIF_SENDCHANGE 2

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION} (${ARCH})"
!if "${ARCH}" == "x64"
  InstallDir "$PROGRAMFILES64\Velorin"
!else
  InstallDir "$PROGRAMFILES\Velorin"
!endif

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} setup (${WINDOWS_KIND} Windows)"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) ${PUBLISHER}"

!define MUI_ICON "${ROOT}/src/platform/win32/velorin.ico"
!define MUI_UNICON "${ROOT}/src/platform/win32/velorin.ico"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC

!define MUI_WELCOMEPAGE_TEXT "This installs the ${PRODUCT} ${VERSION} screen saver on this computer.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open the screen saver settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenSaverSettings
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; ------------------------------------------------------------------ install

Section "Velorin screen saver" SecSaver
  SectionIn RO
  SetOutPath "$SYSDIR"
  ; A running saver (or its preview, or its settings window) keeps its
  ; program open: Windows refuses to overwrite or delete it, but lets it be
  ; renamed. Move it aside, where it runs on, and delete it at the next start.
  ClearErrors
  ${If} ${FileExists} "$SYSDIR\velorin.scr"
    Delete "$SYSDIR\velorin.scr"
    ${If} ${Errors}
      GetTempFileName $0 "$SYSDIR"
      Delete $0
      Rename "$SYSDIR\velorin.scr" $0
      Delete /REBOOTOK $0
    ${EndIf}
  ${EndIf}
  ClearErrors
  File "/oname=velorin.scr" "${SCR}"
  ${If} ${Errors}
    ; Never the old saver under the new version's uninstall entry.
    SetErrorLevel 2
    Abort "Cannot write $SYSDIR\velorin.scr."
  ${EndIf}
  SetOutPath "$INSTDIR"
  File "/oname=LICENSE.txt" "${LICENSE_TXT}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$SYSDIR\velorin.scr,0"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
  ; Size in KiB: the saver in the system folder plus the installation folder.
  ${GetSize} "$SYSDIR" "/M=velorin.scr /S=0K /G=0" $0 $1 $2
  ${GetSize} "$INSTDIR" "/S=0K" $3 $1 $2
  IntOp $0 $0 + $3
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

Section "Make Velorin the current screen saver" SecCurrent
  ; For the user who runs the installer: the values the Screen Saver
  ; Settings dialog writes.
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\velorin.scr"
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
  System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_SENDCHANGE})'
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecSaver} "velorin.scr in the system folder, and its uninstaller."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecCurrent} "Start Velorin when this computer is idle, instead of the current screen saver."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
!if "${ARCH}" == "x86"
  ; On 64-bit Windows a 32-bit program's $SYSDIR is SysWOW64, which the
  ; Screen Saver Settings dialog does not list: the x64 installer is the one.
  ${If} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "This installer is for 32-bit Windows, and this Windows is 64-bit.$\r$\n$\r$\nPlease use velorin-setup-${VERSION}-${OTHER_ARCH}.exe instead." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
!else
  ; A 64-bit program does not start on 32-bit Windows at all; Windows itself
  ; says so. Here only the registry view needs setting.
  SetRegView 64
!endif
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/NOCURRENT" $R1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecCurrent}
  ${EndIf}
FunctionEnd

Function OpenSaverSettings
  Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
FunctionEnd

; ---------------------------------------------------------------- uninstall

Section "un.Velorin screen saver" UnSecSaver
  SectionIn RO
  ; The current-saver values go only when they still name the saver this
  ; package installed; a saver the user chose since stays chosen.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ExpandEnvStrings $0 $0
  GetFullPathName /SHORT $1 "$SYSDIR\velorin.scr"
  ${If} $0 != ""
    ; Either form the Settings dialog may have stored (long or 8.3), in any case.
    ${If} $0 == "$SYSDIR\velorin.scr"
    ${OrIf} $0 == $1
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
      WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "0"
      System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 0, p 0, i ${SPIF_SENDCHANGE})'
    ${EndIf}
  ${EndIf}

  Delete /REBOOTOK "$SYSDIR\velorin.scr"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINST_KEY}"
SectionEnd

Section /o "un.Remove my Velorin settings" UnSecSettings
  DeleteRegKey HKCU "${SETTINGS_KEY}"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecSaver} "velorin.scr, its uninstaller and its entry in Apps & features."
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecSettings} "Also delete your Velorin settings (speed, colours, pattern...). Kept unless chosen here or with /REMOVESETTINGS."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

Function un.onInit
!if "${ARCH}" == "x64"
  SetRegView 64
!endif
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/REMOVESETTINGS" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${UnSecSettings}
  ${EndIf}
FunctionEnd
