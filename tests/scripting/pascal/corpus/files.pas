// File built-ins on a folder of the test's own (TestDir).
var
  f, name: string;
  listing: string;
begin
  forcedirectories(TestDir + '/sub/deeper');
  renamefile(TestDir + '/sub/deeper', TestDir + '/sub/moved');
  forcedirectories(TestDir + '/a.mp4');
  f := findfirst(TestDir, '*');
  listing := '';
  while f <> '' do
  begin
    listing := listing + extractfilename(f) + ' ';
    f := findnext;
  end;
  showmessage(listing);
  showmessage('[' + findnext + '][' + findnext + ']');
  findclose;
  f := findfirst(TestDir + '/', '*.MP4');
  if f = TestDir + '/a.mp4' then showmessage('mask matched ' + extractfilename(f));
  showmessage('[' + findfirst(TestDir + '/missing', '*') + ']');
  f := findfirst(TestDir + '/sub', 'mov*');
  showmessage(extractfilename(f));
  if deletefiletorecyclebin(TestDir + '/sub/moved') then showmessage('trashed');
  if findfirst(TestDir + '/sub', 'moved') = '' then showmessage('gone from its folder');
  if not deletefiletorecyclebin(TestDir + '/no such file') then showmessage('missing file not trashed');
  forcedirectories('');
end.
{ expect:
*** Compilation succeeded ***
. .. a.mp4 sub
[][]
mask matched a.mp4
[]
moved
trashed
gone from its folder
missing file not trashed
### Error while executing: Unable to create directory
}
