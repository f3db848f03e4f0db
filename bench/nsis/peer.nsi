; The peer installer of the Windows bench (scripts/bench-windows.sh builds it; it is never shipped): the
; job setup.exe does, written the way an NSIS user would, with NSIS's own pages. A licence page, the two
; shortcut options, a folder page; it moves the six files from the folder it was started in (each copied,
; then its source deleted; a main program that cannot be copied stops it), makes the four Start Menu links
; and the desktop link asked for, and writes the product key and the uninstall entry.
;   makensis -DTARGET=x86-ansi|amd64-unicode -DOUT=peer.exe -DLICENSE=license.txt peer.nsi
Target ${TARGET}
Name "Vantiro"
Caption "Vantiro Peer Setup"
OutFile "${OUT}"
InstallDir "C:\Program Files\Vantiro"
RequestExecutionLevel admin
LicenseData "${LICENSE}"
ComponentText "Choose the shortcuts to make."
ShowInstDetails nevershow

Page license
Page components
Page directory
Page instfiles

!macro Move name folder
  ClearErrors
  CopyFiles /SILENT /FILESONLY "$EXEDIR\${name}" "${folder}"
  IfErrors +2
  Delete "$EXEDIR\${name}"
!macroend

Section "-files"
  WriteRegStr HKLM "Software\vnta" "installdir" "$INSTDIR"
  CreateDirectory "$INSTDIR"
  ClearErrors
  CopyFiles /SILENT /FILESONLY "$EXEDIR\vantro.exe" "$INSTDIR"
  IfErrors 0 +3
  MessageBox MB_OK "There was an error installing Vantiro: vantro.exe could not be copied."
  Quit
  Delete "$EXEDIR\vantro.exe"
  !insertmacro Move portslist.txt "$INSTDIR"
  !insertmacro Move iplist.txt "$INSTDIR"
  !insertmacro Move vnhelp.doc "$INSTDIR"
  !insertmacro Move readme.txt "$INSTDIR"
  !insertmacro Move uninst1.exe "$WINDIR"
SectionEnd

Section "Start Menu links"
  CreateDirectory "$SMPROGRAMS\Vantiro"
  CreateShortcut "$SMPROGRAMS\Vantiro\Vantiro.lnk" "$INSTDIR\vantro.exe"
  CreateShortcut "$SMPROGRAMS\Vantiro\vnhelp.lnk" "$INSTDIR\vnhelp.doc"
  CreateShortcut "$SMPROGRAMS\Vantiro\ReadMe.lnk" "$INSTDIR\readme.txt"
  CreateShortcut "$SMPROGRAMS\Vantiro\Uninstall.lnk" "$WINDIR\uninst1.exe"
SectionEnd

Section /o "Desktop icon"
  CreateShortcut "$DESKTOP\Vantiro.lnk" "$INSTDIR\vantro.exe"
SectionEnd

Section "-uninstall entry"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantiro" "Displayname" "Vantiro"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantiro" "UninstallString" "$WINDIR\uninst1.exe"
SectionEnd
