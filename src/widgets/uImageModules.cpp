/*
 * Builds the program's two shared image lists from fixed tables and hands out shared references to
 * them. Each table row pairs a theme name with a drawing function and an "on" flag. Acquire turns
 * the rows, in order, into DrawnIcons added to a new TImageList, so a row's position is its index
 * in the list. A function-local weak_ptr per list tracks the live list without owning it: the
 * first call builds the list, later calls return it while any shared_ptr is alive, and after the
 * last one goes the next call builds a new list.
 */
#include "uImageModules.h"

#include "uDrawnIcon.h"
#include "uIconPictures.h"

#include <array>

namespace dd {

namespace {

struct TImageEntry {
    const char *themeName; // "" : always drawn
    TPictureDrawer drawer;
    // Rows that give only two fields keep this false and are the plain, or "off", pictures.
    bool active = false;   // the "on" state of a setting
};

// Same order as the ilQuorla table in uImageModules.h.
const std::array<TImageEntry, QuorlaImageCount> kQuorla = {{
    {"preferences-system", pictures::Options},
    {"help-about", pictures::About},
    {"help-contents", pictures::Help},
    {"text-x-script", pictures::Script},
    {"application-exit", pictures::Quit},
    {"edit-paste", pictures::Paste},
    {"document-save-as", pictures::SaveAs},
    {"go-up", pictures::ParentFolder},
    {"document-new", pictures::NewFile},
    {"document-save", pictures::Save},
    {"document-open", pictures::OpenFiles},
    {"window-close", pictures::CloseFile},
    {"", pictures::OpenPlayList},
    {"", pictures::PreferredPlayList},
    {"user-bookmarks", pictures::PreferredFolder},
    {"edit-clear", pictures::EmptyList},
    {"process-stop", pictures::Abort},
    {"folder-open", pictures::OpenFolder},
    {"media-record", pictures::StartRecording},
    {"media-playback-stop", pictures::StopRecording},
    {"system-run", pictures::RunScript},
    {"", pictures::SavePlayList},
    {"document-open-recent", pictures::RecallFolder},
    {"edit-delete", pictures::ClearDatabase},
}};

// Same order as the ilKwPack table in uImageModules.h.
const std::array<TImageEntry, KwPackImageCount> kKwPack = {{
    {"", pictures::MinuteBack},
    {"", pictures::SecondBack},
    {"", pictures::FrameBack},
    {"", pictures::FrameForward},
    {"", pictures::SecondForward},
    {"", pictures::MinuteForward},
    {"media-skip-forward", pictures::SkipToEnd},
    {"media-skip-backward", pictures::SkipToStart},
    {"media-playback-pause", pictures::Pause},
    {"media-playback-start", pictures::Play},
    {"audio-volume-muted", pictures::SoundMuted},
    {"view-fullscreen", pictures::FullScreen},
    {"object-flip-horizontal", pictures::FlipHorizontal},
    {"object-flip-horizontal", pictures::FlipHorizontal, true},
    {"object-flip-vertical", pictures::FlipVertical, true},
    {"object-flip-vertical", pictures::FlipVertical},
    {"audio-volume-high", pictures::SoundOn},
    {"insert-text", pictures::Inlay},
    {"insert-text", pictures::Inlay, true},
    {"window-new", pictures::ExternalWindow},
    {"window-new", pictures::ExternalWindow, true},
}};

template <std::size_t N>
std::shared_ptr<TImageList> Acquire(std::weak_ptr<TImageList> &module, const std::array<TImageEntry, N> &table)
{
    // lock() is empty both before the first build and after the last owner has released the list.
    // Either way a fresh list is built below.
    if (std::shared_ptr<TImageList> existing = module.lock())
        return existing;
    auto list = std::make_shared<TImageList>();
    // Rows are added in table order, so the index of the row is the index the managers use.
    for (const TImageEntry &entry : table)
        list->Add(DrawnIcon(QString::fromLatin1(entry.themeName), entry.drawer, entry.active));
    // Only a weak reference is stored, so the callers' shared_ptrs alone decide how long the list
    // lives.
    module = list;
    return list;
}

template <std::size_t N>
QString ThemeName(const std::array<TImageEntry, N> &table, int index)
{
    // A negative or too-large index returns an empty QString, the same result as a drawn-only row.
    // For example, KwPackThemeName(21) and KwPackThemeName(0) both give "". The sign is checked
    // before the cast to size_t, so -1 cannot wrap into range.
    return index >= 0 && std::size_t(index) < N ? QString::fromLatin1(table[std::size_t(index)].themeName)
                                                : QString();
}

} // namespace

std::shared_ptr<TImageList> AcquireQuorlaImages()
{
    // Each public function has its own static weak_ptr, so the two lists are built and destroyed
    // independently.
    static std::weak_ptr<TImageList> dmQuorlaImages;
    return Acquire(dmQuorlaImages, kQuorla);
}

std::shared_ptr<TImageList> AcquireKwPackImages()
{
    static std::weak_ptr<TImageList> dmKwPackImages;
    return Acquire(dmKwPackImages, kKwPack);
}

QString QuorlaThemeName(int index)
{
    return ThemeName(kQuorla, index);
}

QString KwPackThemeName(int index)
{
    return ThemeName(kKwPack, index);
}

} // namespace dd
