#pragma once
// The pictures the program draws for its image lists (uImageModules.h),
// each on a 24 x 24 canvas with painter paths: simple shapes in a few flat
// colours, readable from 16 to 48 pixels.

class QPainter;

namespace dd::pictures {

// Application and file commands.
void Options(QPainter &p);        // a gear wheel
void About(QPainter &p);          // a blue disc with an "i"
void Help(QPainter &p);           // a blue disc with a question mark
void Script(QPainter &p);         // a page of indented code lines
void Quit(QPainter &p);           // the red power sign
void Paste(QPainter &p);          // a clipboard with a page on it
void SaveAs(QPainter &p);         // a floppy disk with a pencil
void ParentFolder(QPainter &p);   // a folder with an arrow up
void NewFile(QPainter &p);        // a page with a green plus
void Save(QPainter &p);           // a floppy disk
void OpenFiles(QPainter &p);      // two pages, one over the other
void CloseFile(QPainter &p);      // a page with a red cross
void OpenPlayList(QPainter &p);   // a list with a play triangle
void PreferredPlayList(QPainter &p); // a list with a star
void PreferredFolder(QPainter &p);   // a folder with a star
void EmptyList(QPainter &p);      // a list with a red minus sign
void Abort(QPainter &p);          // a red octagon with a white bar
void OpenFolder(QPainter &p);     // an open folder
void StartRecording(QPainter &p); // a red disc
void StopRecording(QPainter &p);  // a dark square
void RunScript(QPainter &p);      // a page with a green play triangle
void SavePlayList(QPainter &p);   // a list with a floppy disk
void RecallFolder(QPainter &p);   // a folder with a clock
void ClearDatabase(QPainter &p);  // a database cylinder with a red cross

// Media commands.
void MinuteBack(QPainter &p);     // three triangles pointing left
void SecondBack(QPainter &p);     // two triangles pointing left
void FrameBack(QPainter &p);      // a film frame and one triangle pointing left
void FrameForward(QPainter &p);   // the mirror of FrameBack
void SecondForward(QPainter &p);  // the mirror of SecondBack
void MinuteForward(QPainter &p);  // the mirror of MinuteBack
void SkipToEnd(QPainter &p);      // a triangle pointing right against a bar
void SkipToStart(QPainter &p);    // a bar with a triangle pointing left
void Pause(QPainter &p);          // two bars
void Play(QPainter &p);           // a triangle pointing right
void SoundMuted(QPainter &p);     // a speaker with a red cross
void FullScreen(QPainter &p);     // four arrows into the corners
void FlipHorizontal(QPainter &p); // two triangles mirrored across a vertical axis
void FlipVertical(QPainter &p);   // two triangles mirrored across a horizontal axis
void SoundOn(QPainter &p);        // a speaker with sound waves
void Inlay(QPainter &p);          // a screen with a line of text over its picture
void ExternalWindow(QPainter &p); // a window with a second window coming out of it

} // namespace dd::pictures
