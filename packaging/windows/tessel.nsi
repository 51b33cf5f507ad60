; The Windows installer of NTv2 Tessel, made by the cross-build (makensis, Debian's nsis):
;   makensis -DVERSION=1.0 -DSTAGE=DIR -DOUTFILE=SETUP.exe tessel.nsi
; STAGE holds what is installed: tessel-cli.exe, tessel.exe when it is built, help/index.html
; and LICENSE.txt. Everything goes into Program Files\NTv2 Tessel; the Start-menu entry is
; chosen by default, the .gsb/.asc association and the PATH entry only when the user picks
; them (silently: /ASSOCIATE, /PATH). The uninstaller, listed under installed programs,
; removes what this installed and nothing else: other files in the folder, file types owned
; by other programs and other PATH entries stay. /S installs and uninstalls silently.
Unicode true
Target amd64-unicode

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"
!include "StrFunc.nsh"
!include "WinMessages.nsh"

!ifndef VERSION
  !error "usage: makensis -DVERSION=V -DSTAGE=DIR -DOUTFILE=FILE tessel.nsi"
!endif
!ifndef STAGE
  !error "usage: makensis -DVERSION=V -DSTAGE=DIR -DOUTFILE=FILE tessel.nsi"
!endif
!ifndef OUTFILE
  !error "usage: makensis -DVERSION=V -DSTAGE=DIR -DOUTFILE=FILE tessel.nsi"
!endif

!define PRODUCT "NTv2 Tessel"
!define PUBLISHER "The NTv2 Tessel developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\NTv2 Tessel"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
!define PROGID "NTv2Tessel.Grid"
!if /FileExists "${STAGE}/tessel.exe"
  !define WITH_DIALOG
  !define MAIN_PROGRAM "tessel.exe"
!else
  !define MAIN_PROGRAM "tessel-cli.exe"
!endif

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ManifestDPIAware true
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

${UnStrRep}

Section "${PRODUCT}" SecProgram
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${STAGE}/tessel-cli.exe"
!ifdef WITH_DIALOG
  File "${STAGE}/tessel.exe"
!endif
  File "${STAGE}/LICENSE.txt"
  SetOutPath "$INSTDIR\help"
  File "${STAGE}/help/index.html"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${MAIN_PROGRAM}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Start menu entry" SecStartMenu
  SetShellVarContext all
!ifdef WITH_DIALOG
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\tessel.exe"
!else
  ; Without the dialog the entry opens the help page, which explains tessel-cli.
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\help\index.html"
!endif
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "StartMenuEntry" 1
SectionEnd

!ifdef WITH_DIALOG
; Our program type for an extension: always among the programs it opens with, and its default
; only where no other program is. What was made is recorded, so that uninstalling undoes it.
!macro Associate ext
  ClearErrors
  EnumRegKey $1 HKLM "Software\Classes\${ext}" 0
  EnumRegValue $2 HKLM "Software\Classes\${ext}" 0
  ${If} ${Errors}
  ${AndIf} $1 == ""
  ${AndIf} $2 == ""
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "Created${ext}" 1
  ${EndIf}
  WriteRegStr HKLM "Software\Classes\${ext}\OpenWithProgids" "${PROGID}" ""
  ReadRegStr $1 HKLM "Software\Classes\${ext}" ""
  ${If} $1 == ""
    WriteRegStr HKLM "Software\Classes\${ext}" "" "${PROGID}"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "Default${ext}" 1
  ${EndIf}
!macroend

Section /o "Open .gsb and .asc grids with ${PRODUCT}" SecAssociate
  WriteRegStr HKLM "Software\Classes\${PROGID}" "" "NTv2 distortion grid"
  WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\tessel.exe,0"
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\tessel.exe" "%1"'
  !insertmacro Associate ".gsb"
  !insertmacro Associate ".asc"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "Associated" 1
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
!endif

Section /o "Add the folder of tessel-cli to PATH" SecPath
  ClearErrors
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  ; An NSIS string holds ${NSIS_MAX_STRLEN} characters: a PATH that does not fit (the read
  ; fails) is left as it is rather than written back cut.
  ${If} ${Errors}
    DetailPrint "PATH is left unchanged: it could not be read whole."
  ${Else}
    StrLen $1 "$0;$INSTDIR"
    ${If} $1 < ${NSIS_MAX_STRLEN}
      ${If} $0 == ""
        WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$INSTDIR"
      ${Else}
        WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$0;$INSTDIR"
      ${EndIf}
      WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToPath" 1
      SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${Else}
      DetailPrint "PATH is left unchanged: it would be too long."
    ${EndIf}
  ${EndIf}
SectionEnd

Function .onInit
  SetRegView 64
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PATH" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecPath}
  ${EndIf}
!ifdef WITH_DIALOG
  ClearErrors
  ${GetOptions} $0 "/ASSOCIATE" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecAssociate}
  ${EndIf}
!endif
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

!macro Unassociate ext
  DeleteRegValue HKLM "Software\Classes\${ext}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKLM "Software\Classes\${ext}\OpenWithProgids"
  ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "Default${ext}"
  ReadRegStr $2 HKLM "Software\Classes\${ext}" ""
  ${If} $1 == 1
  ${AndIf} $2 == "${PROGID}"
    DeleteRegValue HKLM "Software\Classes\${ext}" ""
  ${EndIf}
  ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "Created${ext}"
  ${If} $1 == 1
    DeleteRegKey /ifempty HKLM "Software\Classes\${ext}"
  ${EndIf}
!macroend

Section "Uninstall"
  SetShellVarContext all
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $0 == 1
    ClearErrors
    ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
    ${IfNot} ${Errors}
      ; Our entry alone, wherever it stands; the others as they are.
      ${If} $0 == "$INSTDIR"
        StrCpy $0 ""
      ${Else}
        ${UnStrRep} $0 ";$0;" ";$INSTDIR;" ";"
        StrCpy $0 $0 "" 1
        StrCpy $0 $0 -1
      ${EndIf}
      WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$0"
      SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}
  ${EndIf}

  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "Associated"
  ${If} $0 == 1
    !insertmacro Unassociate ".gsb"
    !insertmacro Unassociate ".asc"
    DeleteRegKey HKLM "Software\Classes\${PROGID}"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  ${EndIf}

  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "StartMenuEntry"
  ${If} $0 == 1
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ${EndIf}

  Delete "$INSTDIR\tessel-cli.exe"
!ifdef WITH_DIALOG
  Delete "$INSTDIR\tessel.exe"
!endif
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\help\index.html"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR\help"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
