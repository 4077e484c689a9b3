var p: TPoint; s: string; a: array of string;
begin
  SetLength(a, 2); a[0] := 'x.mp4'; a[1] := 'y.mp4';
  FileNames(a);
  Volume(50); BorderColor(clRed); InsertTransparency(0.5); InsertPosition(1, 2);
  UsePrivateFilters(True); FormSave(1, 2, 3, 4); setPlay(False); AvanceFrame;
  InsertFont('Sans', 12, clBlack, True, False, False, False);
  FichierExifTool('/usr/bin/exiftool');
  s := findfirst('/nonexistent', '*.mp4');
  while s <> '' do s := findnext;
  findclose;
  p.x := 1; p.y := p.x + 1;
  showmessage(extractfilename('/a/b.mp4') + Format('%d %s %5.2f', [p.y, s, 1.5]));
end.
