@echo off
rem Installs the panel into the simulator, on Windows:
rem
rem   install.bat "SIMULATOR FOLDER" "AIRCRAFT FOLDER"
rem
rem copies the gauge modules of Gauges\ beside this file into the simulator's
rem Gauges folder and panel\panel.cfg into the aircraft's panel folder; asks
rem for both folders when run without arguments. A file already there that
rem differs from ours (a module of the same name, the aircraft's panel.cfg)
rem is kept beside it as <name>.backup-<date>-<time>, never overwritten; an
rem identical one is left as it is. Everything is checked before anything is
rem copied. Exit codes: 0 installed, 1 failed, 2 usage.
setlocal EnableExtensions DisableDelayedExpansion
set "program=install.bat"
set "here=%~dp0"
set "installed=0"
set "same=0"
set "partial="
set "script="

if "%~1"=="/?" goto :help
if /i "%~1"=="-h" goto :help
if /i "%~1"=="--help" goto :help
if not "%~3"=="" (
    echo %program%: too many arguments: give the simulator's folder and the aircraft's folder 1>&2
    goto :usage
)
set "arg=%~1"
if defined arg if "%arg:~0,1%"=="-" goto :unknown_argument
set "arg=%~2"
if defined arg if "%arg:~0,1%"=="-" goto :unknown_argument

if "%~1"=="" if "%~2"=="" goto :ask
set "simulator=%~1"
set "aircraft=%~2"
goto :have_folders

:ask
set "asked=1"
set "simulator="
set "aircraft="
set /p "simulator=Simulator folder (the one with the Gauges folder): "
set /p "aircraft=Aircraft folder (the one with aircraft.cfg and the panel folder): "
if defined simulator set "simulator=%simulator:"=%"
if defined aircraft set "aircraft=%aircraft:"=%"

:have_folders
if not defined simulator (
    echo %program%: the simulator folder needs a name, not an empty one 1>&2
    goto :usage
)
if not defined aircraft (
    echo %program%: the aircraft folder needs a name, not an empty one 1>&2
    goto :usage
)
if "%simulator:~-1%"=="\" set "simulator=%simulator:~0,-1%"
if "%aircraft:~-1%"=="\" set "aircraft=%aircraft:~0,-1%"

rem ---- what we install --------------------------------------------------------
rem Each loop over the modules runs in their folder: a wildcard in quotes
rem matches nothing in some cmd interpreters.
set "modules=0"
call :is_folder "%here%Gauges"
if errorlevel 1 call :fail "no Gauges folder in %here%: unpack the whole release first" & goto :end
pushd "%here%Gauges"
for %%F in (*.gau) do set /a modules+=1
popd
if %modules%==0 call :fail "no gauge modules in %here%Gauges: unpack the whole release first" & goto :end
if not exist "%here%panel\panel.cfg" call :fail "no %here%panel\panel.cfg to install" & goto :end

rem ---- the folders ------------------------------------------------------------
if not exist "%simulator%" call :fail "the simulator folder '%simulator%' does not exist" & goto :end
call :is_folder "%simulator%"
if errorlevel 1 call :fail "the simulator folder '%simulator%' is not a folder" & goto :end
call :is_folder "%simulator%\Gauges"
if errorlevel 1 call :fail "'%simulator%' is not a simulator's folder: it has no Gauges folder" & goto :end
if not exist "%aircraft%" call :fail "the aircraft folder '%aircraft%' does not exist" & goto :end
call :is_folder "%aircraft%"
if errorlevel 1 call :fail "the aircraft folder '%aircraft%' is not a folder" & goto :end
if not exist "%aircraft%\aircraft.cfg" call :fail "'%aircraft%' is not an aircraft's folder: it has no aircraft.cfg" & goto :end
call :is_folder "%aircraft%\aircraft.cfg"
if not errorlevel 1 call :fail "'%aircraft%' is not an aircraft's folder: its aircraft.cfg is a folder" & goto :end
call :is_folder "%aircraft%\panel"
if errorlevel 1 call :fail "'%aircraft%' is not an aircraft's folder: it has no panel folder" & goto :end
set "gauges=%simulator%\Gauges"
set "panel=%aircraft%\panel"
call :check_writable "%gauges%"
if errorlevel 1 goto :end
call :check_writable "%panel%"
if errorlevel 1 goto :end

rem ---- what is in each file's place, before anything is copied ---------------
set "refused="
pushd "%here%Gauges"
for %%F in (*.gau) do call :check_target "%gauges%\%%~nxF"
popd
call :check_target "%panel%\panel.cfg"
if defined refused goto :end

call :find_comparison
for /f "tokens=1-3 delims=/.-, " %%a in ("%date:* =%") do set "day_stamp=%%a%%b%%c"
for /f "tokens=1-3 delims=:., " %%a in ("%time%") do set "time_stamp=%%a%%b%%c"
set "stamp=%day_stamp%-%time_stamp%"

rem ---- the copies ---------------------------------------------------------------
set "failed="
pushd "%here%Gauges"
for %%F in (*.gau) do call :install_file "%%~fF" "%gauges%\%%~nxF"
popd
if defined failed goto :end
call :say "%installed% installed, %same% already up to date, in %gauges%"
set "installed=0"
set "same=0"
call :install_file "%here%panel\panel.cfg" "%panel%\panel.cfg"
if defined failed goto :end
if %installed%==1 call :say "installed %panel%\panel.cfg"
if %same%==1 call :say "%panel%\panel.cfg is already this panel"
if defined script del /f /q "%script%" >nul 2>&1
set "code=0"
goto :finish

rem ---- subroutines ----------------------------------------------------------------

:help
echo usage: %program% "SIMULATOR FOLDER" "AIRCRAFT FOLDER"
echo   copies the gauge modules into the simulator's Gauges folder and panel.cfg into the
echo   aircraft's panel folder; without arguments it asks for both folders. A different file
echo   already there is kept as ^<name^>.backup-^<date^>-^<time^>; an identical one is left alone.
endlocal & exit /b 0

:unknown_argument
call :say "%program%: unknown argument '%arg%'" 1>&2
:usage
echo usage: %program% "SIMULATOR FOLDER" "AIRCRAFT FOLDER" 1>&2
set "code=2"
goto :finish

rem Says a message that may hold any character a folder's name may (delayed
rem expansion prints it as it is).
:say
set "message=%~1"
setlocal EnableDelayedExpansion
echo !message!
endlocal
exit /b 0

:fail
call :say "%program%: %~1" 1>&2
exit /b 1

:end
if defined partial if exist "%partial%" del /f /q "%partial%" >nul 2>&1
if defined script del /f /q "%script%" >nul 2>&1
set "code=1"

rem Run by a double-click (it asked for the folders), the window waits to be
rem read before it closes.
:finish
if defined asked pause
endlocal & exit /b %code%

rem A folder we may write into: a probe file is made and removed.
:check_writable
set "probe=%~1\.install-probe-%RANDOM%"
type nul > "%probe%" 2>nul
if not exist "%probe%" call :fail "cannot write into '%~1'" & exit /b 1
del /f /q "%probe%" >nul 2>&1
exit /b 0

rem What is in a file's place must be nothing or a file.
:check_target
call :is_folder "%~1"
if errorlevel 1 exit /b 0
call :fail "'%~1' is there and is not a file; nothing installed"
set "refused=1"
exit /b 0

rem Whether a path names a folder (errorlevel 0), by its attributes: a
rem trailing backslash finds a file too in some cmd interpreters.
:is_folder
set "attributes="
for %%A in ("%~1") do set "attributes=%%~aA"
if not defined attributes exit /b 1
if /i "%attributes:~0,1%"=="d" exit /b 0
exit /b 1

rem How two files are compared: fc /b where it tells files apart, else the
rem script host reading both, else not at all (every file there gets a backup).
:find_comparison
set "compare=none"
set "scratch=%TEMP%\tarvek-install-%RANDOM%"
> "%scratch%.a" echo a
> "%scratch%.b" echo b
fc /b "%scratch%.a" "%scratch%.b" >nul 2>&1
if not errorlevel 1 goto :fc_cannot_tell
fc /b "%scratch%.a" "%scratch%.a" >nul 2>&1
if not errorlevel 1 set "compare=fc"
:fc_cannot_tell
if "%compare%"=="none" call :write_script_compare
del /f /q "%scratch%.a" "%scratch%.b" >nul 2>&1
exit /b 0

:write_script_compare
set "script=%scratch%.js"
> "%script%" echo var f = new ActiveXObject("Scripting.FileSystemObject");
>> "%script%" echo function r(p) { var s = f.OpenTextFile(p, 1, false, 0); var t = s.AtEndOfStream ? "" : s.ReadAll(); s.Close(); return t; }
>> "%script%" echo WScript.Quit(r(WScript.Arguments(0)) == r(WScript.Arguments(1)) ? 0 : 1);
cscript //nologo "%script%" "%script%" "%script%" >nul 2>&1
if errorlevel 1 exit /b 0
cscript //nologo "%script%" "%script%" "%scratch%.a" >nul 2>&1
if not errorlevel 1 exit /b 0
set "compare=script"
exit /b 0

rem Whether two files hold the same bytes (errorlevel 0).
:same_bytes
if not "%~z1"=="%~z2" exit /b 1
if "%compare%"=="fc" fc /b "%~1" "%~2" >nul 2>&1 & exit /b
if "%compare%"=="script" cscript //nologo "%script%" "%~1" "%~2" >nul 2>&1 & exit /b
exit /b 1

rem Installs one file: an identical one is left alone, a different one kept as
rem a backup first; ours goes in under a temporary name and is moved over it.
rem A failure sets failed, and every later call does nothing.
rem (The result of a call is read from errorlevel on a line of its own: some
rem cmd interpreters do not give it to || and &&.)
:install_file
if defined failed exit /b 1
set "source=%~1"
set "target=%~2"
if not exist "%target%" goto :copy_file
call :same_bytes "%source%" "%target%"
if not errorlevel 1 set /a same+=1 & exit /b 0
call :keep_backup "%target%"
if errorlevel 1 set "failed=1" & exit /b 1
:copy_file
set "partial=%target%.installing"
copy /b /y "%source%" "%partial%" >nul 2>&1
if errorlevel 1 goto :copy_failed
move /y "%partial%" "%target%" >nul 2>&1
if errorlevel 1 goto :copy_failed
set "partial="
set /a installed+=1
exit /b 0
:copy_failed
call :fail "cannot copy '%source%' into '%target%'; %installed% installed before it"
set "failed=1"
exit /b 1

rem Keeps a copy of a file about to be replaced, beside it, under a name no
rem earlier backup has.
:keep_backup
set "backup=%~1.backup-%stamp%"
set "n=0"
:next_backup_name
if not exist "%backup%" goto :write_backup
set /a n+=1
if %n% geq 100 call :fail "cannot find a name for a backup of '%~1'; nothing more installed" & exit /b 1
set "backup=%~1.backup-%stamp%-%n%"
goto :next_backup_name
:write_backup
copy /b "%~1" "%backup%" >nul 2>&1
if errorlevel 1 call :fail "cannot write a backup of '%~1'; nothing more installed" & exit /b 1
call :say "kept the %~nx1 that was there as %backup%"
exit /b 0
