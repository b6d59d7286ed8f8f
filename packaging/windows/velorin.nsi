; The Windows installer of Velorin: one 32-bit installer program for both
; kinds of Windows, carrying both builds of velorin.scr. scripts/package
; builds it:
;   makensis -DVERSION=1.0.0 -DSCR64=<the x64 velorin.scr> -DSCR32=<the x86 one> \
;            -DROOT=<repository> -DOUTFILE=dist/velorin-setup-1.0.0.exe \
;            [-DLICENSE_TXT=<the licence as Windows text>] \
;            [-DSIGN=<a program that signs the file it is given>] velorin.nsi
;
; On 64-bit Windows it puts the 64-bit velorin.scr into the real System32
; (file-system redirection off, the 64-bit registry view): a 32-bit .scr in
; SysWOW64 is not listed by the Screen Saver Settings dialog. On 32-bit
; Windows it puts the 32-bit one into System32. It registers an uninstaller
; in Apps & features (the entry the earlier per-architecture installers
; wrote, so it installs over them) and, when the user keeps that option,
; makes Velorin the current screen saver.
;
; Command line:
;   installer   /S                silent: no window at all
;               /NOCURRENT        leave the current screen saver as it is
;   uninstaller /S                silent
;               /REMOVESETTINGS   also delete the user's settings
;                                 (HKCU\Software\Velorin)
; Exit codes: 0 installed (or removed); 1 cancelled by the user; 2 failed
; (velorin.scr could not be written), with nothing of the new version
; registered.
;
; TARGET (tests only) builds the same script as another kind of program,
; e.g. amd64-unicode where 32-bit programs cannot run.

!ifndef VERSION
  !error "define VERSION"
!endif
!ifndef SCR64 | SCR32 | ROOT | OUTFILE
  !error "define SCR64, SCR32, ROOT and OUTFILE"
!endif
!ifndef LICENSE_TXT
  !define LICENSE_TXT "${ROOT}/LICENSE"
!endif
!ifdef TARGET
  Target ${TARGET}
!else
  Target x86-unicode
!endif
!ifdef SIGN
  ; The uninstaller is signed as it is made, before it is packed; the
  ; installer once it is written.
  !uninstfinalize '"${SIGN}" "%1"' = 0
  !finalize '"${SIGN}" "%1"' = 0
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
; The same bytes from the same sources: no file times in the installer.
SetDateSave off
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION}"
; On 64-bit Windows, .onInit makes it $PROGRAMFILES64\Velorin.
InstallDir "$PROGRAMFILES\Velorin"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} setup"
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

; On 64-bit Windows this 32-bit program would see SysWOW64 as $SYSDIR and
; the 32-bit registry: switch both to the system's own, for the whole run,
; so that the saver, its short path, the control panel started at the end
; and the uninstall entry are the 64-bit ones.
!macro USE_NATIVE_SYSTEM
  ${If} ${RunningX64}
    ${DisableX64FSRedirection}
    SetRegView 64
  ${EndIf}
!macroend
Function UseNativeSystem
  !insertmacro USE_NATIVE_SYSTEM
FunctionEnd
Function un.UseNativeSystem
  !insertmacro USE_NATIVE_SYSTEM
FunctionEnd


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
  ${If} ${RunningX64}
    File "/oname=velorin.scr" "${SCR64}"
  ${Else}
    File "/oname=velorin.scr" "${SCR32}"
  ${EndIf}
  ${If} ${Errors}
    ; Never the old saver under the new version's uninstall entry.
    SetErrorLevel 2
    Abort "Cannot write $SYSDIR\velorin.scr."
  ${EndIf}
  SetOutPath "$INSTDIR"
  File "/oname=LICENSE.txt" "${LICENSE_TXT}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ${If} ${RunningX64}
    ; An entry of Velorin's in the 32-bit view would be a second line in
    ; Apps & features.
    SetRegView 32
    DeleteRegKey HKLM "${UNINST_KEY}"
    SetRegView 64
  ${EndIf}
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
  Call UseNativeSystem
  ; Unless a folder was given (/D=).
  ${If} ${RunningX64}
  ${AndIf} $INSTDIR == "$PROGRAMFILES\Velorin"
    StrCpy $INSTDIR "$PROGRAMFILES64\Velorin"
  ${EndIf}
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
  Call un.UseNativeSystem
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/REMOVESETTINGS" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${UnSecSettings}
  ${EndIf}
FunctionEnd
