{ Directives, comments and lexical forms. }
{$DEFINE DEBUG}
{$R+}
{$I common.inc}
VAR Count: INTEGER;
BEGIN
  {$IFDEF DEBUG}
  showmessage('debug on');
  {$ELSE}
  showmessage('debug off');
  {$ENDIF}
  {$IFNDEF DEBUG} showmessage('wrong'); {$ENDIF}
  {$UNDEF DEBUG}
  {$IFDEF debug}
  showmessage('still debug');
  {$ELSE}
  showmessage('debug undefined');
  {$ENDIF}
  {$IFDEF NEVER}
    this text is not Pascal at all ' unterminated
    {$IFDEF DEBUG} nested {$ELSE} inactive too {$ENDIF}
  {$ENDIF}
  {$IFDEF FROM_INCLUDE}
  showmessage('include defined a symbol');
  {$ENDIF}
  count := twice(IncludedValue); // case-insensitive names
  ShowMessage(IntToStr(COUNT));
  (* a (* comment { with } braces *)
  showmessage(IntToStr($FF) + ' ' + IntToStr($7fffffff) + ' ' + FloatToStr(1.5E3) + ' ' + FloatToStr(2.0e-1));
END.
Text after the final end is ignored.
{ expect:
*** Compilation succeeded ***
debug on
debug undefined
include defined a symbol
14
255 2147483647 1500 0.2
*** Succesfully Executed ***
}
