#pragma once
// The program's two shared image lists.
//
// ilQuorla (module dmQuorlaImages) holds the pictures of the application and
// file commands: the main window's tool bar, the application manager's
// pages, the file box, the script page and its document file manager.
// ilKwPack (module dmKwPackImages) holds the pictures of the media managers:
// navigation, video window, inlay and audio.
//
// Each list is created with its first reference and destroyed with its last:
//
//     std::shared_ptr<TImageList> images = AcquireKwPackImages();
//     actionList->SetImages(images.get());
//
// A manager keeps its shared_ptr for its life and resets it when it is
// destroyed.  User-interface thread only.
//
// Every index gives a non-null icon: the desktop theme's picture of the
// freedesktop name below when the current icon theme has it, else a picture
// the program draws (uIconPictures.h).  Where one name serves an on and an
// off state, the "on" index adds a highlight behind the picture.  Indexes
// 0-5 of ilKwPack are always drawn: no theme name tells frames, seconds and
// minutes apart.
//
// ilQuorla
//   idx  constant              shows                         used by            theme name
//    0   qiOptions             options page                  caOptions          preferences-system
//    1   qiAbout               about page                    caAbout            help-about
//    2   qiHelp                help page                     caHelp             help-contents
//    3   qiScript              script page                   caScript           text-x-script
//    4   qiQuit                quit the program              naQuit             application-exit
//    5   qiPaste               paste files                   naPasteFiles,      edit-paste
//                                                            naPasteFile
//    6   qiSaveAs              save as                       waSaveFileAs       document-save-as
//    7   qiParentFolder        parent folder                 iaParentFolder,    go-up
//                                                            naParentFolder
//    8   qiNewFile             new file                      naNewFile          document-new
//    9   qiSave                save                          naSaveFile         document-save
//   10   qiOpenFiles           open files                    saOpenFiles,       document-open
//                                                            waOpenFile
//   11   qiCloseFile           close file                    naCloseFile        window-close
//   12   qiOpenPlayList        open a playlist               waOpenPlayList     (drawn)
//   13   qiPreferredPlayList   open the preferred playlist   naOpenPreferredPlayList (drawn)
//   14   qiPreferredFolder     open the preferred folder     naOpenPreferredFolder   user-bookmarks
//   15   qiEmptyList           empty the list                naVider            edit-clear
//   16   qiAbort               abort the current operations  naAbort            process-stop
//   17   qiOpenFolder          open a folder                 waOpenFolder       folder-open
//   18   qiStartMacro          start recording a macro       naStartMacro       media-record
//   19   qiStopMacro           stop recording                naStopMacro        media-playback-stop
//   20   qiExecuteMacro        run the script                naExecuteMacro     system-run
//   21   qiSavePlayList        save the list as a playlist   waSavePlayList     (drawn)
//   22   qiRecallFolder        recall a folder               waRecallFolder     document-open-recent
//   23   qiClearBase           clear the database            naClearBase        edit-delete
//
// ilKwPack
//   idx  constant              shows                         used by            theme name
//    0   kpMinuteBack          back one (or ten) minutes     naReculeMinute,    (drawn)
//                                                            naReculeHigh
//    1   kpSecondBack          back one (or ten) seconds     naReculeSeconde,   (drawn)
//                                                            naReculeMedium
//    2   kpFrameBack           back one (or ten) frames      naReculeFrame,     (drawn)
//                                                            naReculeLow
//    3   kpFrameForward        forward one (or ten) frames   naAvanceFrame,     (drawn)
//                                                            naAvanceLow
//    4   kpSecondForward       forward one (or ten) seconds  naAvanceSeconde,   (drawn)
//                                                            naAvanceMedium
//    5   kpMinuteForward       forward one (or ten) minutes  naAvanceMinute,    (drawn)
//                                                            naAvanceHigh
//    6   kpEnd                 end / next scene              naAvanceFin,       media-skip-forward
//                                                            naAvanceScene, naAvanceTrack
//    7   kpStart               start / previous scene        naReculeDebut,     media-skip-backward
//                                                            naReculeScene, naReculeTrack
//    8   kpPause               pause (shown while playing)   caPlay true        media-playback-pause
//    9   kpPlay                play (shown while paused)     caPlay false       media-playback-start
//   10   kpMuted               sound is off                  caMute true        audio-volume-muted
//   11   kpFullScreen          full screen                   caFullscreen       view-fullscreen
//   12   kpFlipHorizontalOff   horizontal flip, off          caFlipHorizontal false  object-flip-horizontal
//   13   kpFlipHorizontalOn    horizontal flip, on           caFlipHorizontal true   object-flip-horizontal + highlight
//   14   kpFlipVerticalOn      vertical flip, on             caFlipVertical true     object-flip-vertical + highlight
//   15   kpFlipVerticalOff     vertical flip, off            caFlipVertical false    object-flip-vertical
//   16   kpSoundOn             sound is on                   caMute false       audio-volume-high
//   17   kpInlayOff            inlay, off                    caInsertTextOn false    insert-text
//   18   kpInlayOn             inlay, on                     caInsertTextOn true     insert-text + highlight
//   19   kpExternalOff         external window, closed       caExternalPreview false window-new
//   20   kpExternalOn          external window, open         caExternalPreview true  window-new + highlight
//
// The tables in uImageModules.cpp follow these lists line by line.

#include "uImageList.h"

#include <memory>

namespace dd {

enum TQuorlaImage : int {
    qiOptions = 0,
    qiAbout,
    qiHelp,
    qiScript,
    qiQuit,
    qiPaste,
    qiSaveAs,
    qiParentFolder,
    qiNewFile,
    qiSave,
    qiOpenFiles,
    qiCloseFile,
    qiOpenPlayList,
    qiPreferredPlayList,
    qiPreferredFolder,
    qiEmptyList,
    qiAbort,
    qiOpenFolder,
    qiStartMacro,
    qiStopMacro,
    qiExecuteMacro,
    qiSavePlayList,
    qiRecallFolder,
    qiClearBase,
    QuorlaImageCount
};

enum TKwPackImage : int {
    kpMinuteBack = 0,
    kpSecondBack,
    kpFrameBack,
    kpFrameForward,
    kpSecondForward,
    kpMinuteForward,
    kpEnd,
    kpStart,
    kpPause,
    kpPlay,
    kpMuted,
    kpFullScreen,
    kpFlipHorizontalOff,
    kpFlipHorizontalOn,
    kpFlipVerticalOn,
    kpFlipVerticalOff,
    kpSoundOn,
    kpInlayOff,
    kpInlayOn,
    kpExternalOff,
    kpExternalOn,
    KwPackImageCount
};

// A reference to ilQuorla / ilKwPack; the list is created when no reference
// exists and destroyed when the last reference goes.
std::shared_ptr<TImageList> AcquireQuorlaImages();
std::shared_ptr<TImageList> AcquireKwPackImages();

// The freedesktop icon name of an index ("" where the picture is always
// drawn); for the help page and tests.
QString QuorlaThemeName(int index);
QString KwPackThemeName(int index);

} // namespace dd
