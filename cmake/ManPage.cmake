# Writes the manual page of the player from its own --help text, so the
# switches listed there are always those of the built program.
#   cmake -DPROGRAM=path/to/dodidove -DOUTPUT=dodidove.1 -DVERSION=x.y.z -P ManPage.cmake
execute_process(COMMAND ${PROGRAM} --help
  OUTPUT_VARIABLE help
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${status})")
endif()

# roff: a backslash is written \e; a line may not start with "." or "'".
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")

file(WRITE ${OUTPUT} ".TH DODIDOVE 1 \"\" \"DoDidove ${VERSION}\" \"User Commands\"
.SH NAME
dodidove \\- a video player built around a catalogue of your videos
.SH SYNOPSIS
.B dodidove
[\\fISWITCH\\fR...] [\\fIFILE\\fR | \\fIFOLDER\\fR]...
.SH DESCRIPTION
DoDidove lists your video files as pages of tiles, keeps what
.BR exiftool (1)
reports about each of them in a catalogue, and plays the one you choose.
Every command and setting is also a switch of the command line, listed below.
.PP
.nf
${help}.fi
.SH FILES
.TP
.I $XDG_DATA_HOME/DoDidove/DoDidove.db3
the catalogue (by default under ~/.local/share)
.TP
.I $XDG_CONFIG_HOME
where the preferences are kept when you choose the normal mode (by default ~/.config)
.TP
.I $XDG_STATE_HOME/dodidove/DoDidove.txt
the log of the last run (by default under ~/.local/state)
.SH SIGNALS
SIGTERM, SIGINT and SIGHUP close the window as an ordinary close does;
the preferences are saved when a store was chosen before.
.SH EXIT STATUS
0 when the program ends normally.
.SH SEE ALSO
.BR dodidove-scan (1),
.BR dodidove-script (1),
.BR dodidove-reg (1),
.BR exiftool (1)
")
