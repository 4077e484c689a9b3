// The host's constants, types, graphics declarations and path built-ins.
var
  color: TColor;
  styles: TFontStyles;
  mode: TSavePreferences;
  pt: TPoint;
  r: TRect;
  guid: TGUID;
  icons: TBorderIcons;
  font: TFont;

procedure Paint(const aColor: TColor);
begin
  showmessage('colour $' + IntToHex(aColor, 6));
end;

begin
  color := clRed;
  Paint(color);
  Paint(clBlue);
  Paint(clCream);
  showmessage(IntToStr(clBtnFace) + ' ' + IntToStr(clMoneyGreen) + ' ' + IntToStr(clSkyBlue));
  showmessage(IntToStr(clMedGray) + ' ' + IntToStr(clHotLight) + ' ' + IntToStr(clGradientActiveCaption) + ' ' + IntToStr(clGradientInactiveCaption) + ' ' + IntToStr(clMenuHighlight) + ' ' + IntToStr(clMenuBar));
  styles := [fsBold, fsItalic];
  if (fsBold in styles) and not (fsUnderline in styles) then showmessage('font styles');
  mode := spPortable;
  showmessage('mode ' + IntToStr(Ord(mode)) + ' of ' + IntToStr(Ord(High(TSavePreferences))));
  pt.x := 3; pt.y := 4;
  r.Left := 1; r.Right := 11;
  guid.D4[7] := 255;
  icons := [biSystemMenu, biHelp];
  showmessage('records ' + IntToStr(pt.x * pt.y) + ' ' + IntToStr(r.Right - r.Left) + ' ' + IntToStr(guid.D4[7]));
  if biHelp in icons then showmessage('border icons');
  showmessage(IntToStr(Ord(taCenter)) + IntToStr(Ord(wsMaximized)) + IntToStr(Ord(poScreenCenter)) + IntToStr(Ord(odComboBoxEdit)) + IntToStr(Ord(tlBottom)));
  showmessage(changefileext('/videos/clip.mp4', '.txt') + ' ' + changefileext('/vid.eos/clip', '.txt'));
  showmessage(extractfilename('/videos/clip.mp4') + ' ' + extractfilepath('/videos/clip.mp4') + ' ' + extractfileext('/videos/clip.mp4') + ' [' + extractfileext('/a.b/noext') + ']');
  if font = nil then showmessage('font not created');
  font := TFont.Create;
  showmessage('not reached');
end.
{ expect:
*** Compilation succeeded ***
colour $0000FF
colour $FF0000
colour $F0FBFF
-16777201 12639424 15780518
10789024 -16777190 -16777189 -16777188 -16777187 -16777186
font styles
mode 1 of 2
records 12 10 255
border icons
224122
/videos/clip.txt /vid.eos/clip.txt
clip.mp4 /videos/ .mp4 []
font not created
### Error while executing: 'TFont.Create' is declared for compilation only and cannot run
}
