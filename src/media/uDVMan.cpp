/*
 * Turns window messages that carry a DV frame record into user callbacks: WM_DV_CODE raises
 * OnDVcode with the date and timecode texts, and WM_DV_SCENE raises OnSceneStart and SceneStarted,
 * or OnSceneEnd. RecordOf finds the record in the message, and nothing is raised unless the
 * manager is enabled. Other messages go on to TGrapheMan.
 */
#include "uDVMan.h"

namespace dd {

TDVMan::TDVMan(QObject *owner)
    : TGrapheMan(owner), NoDatecodeStr(kDVNoDataText), NoTimecodeStr(kDVNoDataText)
{
}

TDVMan::~TDVMan()
{
    m_enabled = false;
}

const TDVframeData *TDVMan::RecordOf(const TMessage &message)
{
    // Records travel as copies: an address from another thread is never
    // dereferenced.
    if (const auto *mark = std::any_cast<TDVSceneMark>(&message.Data))
        return &mark->Frame;
    // A pointer any_cast yields null when Data is empty or holds another type, so WndProc then
    // ignores the message.
    return std::any_cast<TDVframeData>(&message.Data);
}

void TDVMan::SceneStarted(const TDVframeData &, std::int64_t) {}

void TDVMan::WndProc(TMessage &message)
{
    switch (message.Msg) {
    case WM_DV_CODE: {
        const TDVframeData *data = RecordOf(message);
        if (data && OnDVcode && m_enabled)
            OnDVcode(data->DateValid ? data->DateText : NoDatecodeStr,
                     data->TimecodeValid ? data->TimecodeText : NoTimecodeStr);
        break;
    }
    case WM_DV_SCENE: {
        const TDVframeData *data = RecordOf(message);
        if (!data || !m_enabled)
            break;
        // LParam values other than 0 and 1 raise nothing.
        if (message.LParam == 0) {
            if (OnSceneStart)
                OnSceneStart(*data);
            const auto *mark = std::any_cast<TDVSceneMark>(&message.Data);
            // A bare frame record carries no stream time, so descendants receive -1.
            SceneStarted(*data, mark ? mark->StreamTimeNs : -1);
        } else if (message.LParam == 1 && OnSceneEnd)
            OnSceneEnd(*data);
        break;
    }
    default:
        TGrapheMan::WndProc(message);
    }
}

} // namespace dd
