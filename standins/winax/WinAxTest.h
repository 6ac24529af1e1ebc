// What a test sees and steers of the platform layer: the journal of every step, the user's
// answers and input, and failures of single calls.
#pragma once

#include "winax.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace winax {

// The calls a test can make fail.
enum class Op {
    RegisterClass,
    CreateWindow,
    GetMessage,
    CoInitialize,
    CoCreateInstance,
    AtlAxWinInit,
    AttachControl,
    PutMovie,
    Play,
    GetMovie,
    PutMenu,
};

// How a control call fails: with a failing result, or by throwing as a wrapper raising the error would.
enum class FailMode { Result, Throw };

struct WindowInfo {
    std::string sClass;
    std::string sTitle;
    DWORD dwStyle = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    HWND hParent = nullptr;
    bool bVisible = false;
};

// Where the user's input comes from. Until a test resets the layer it serves a caller: its windows
// and boxes are on the display and GetMessageA waits for the user there.
enum class Input {
    Scripted, // only what the test scripts; windows and boxes are in the journal alone
    Display,  // the user at the display, as for a caller (the journal is kept too)
};

// Forgets the journal, scripts, failures and windows; the calling thread's queue and COM state are
// emptied. Registered classes stay, as they do in a process.
WINAX_API void Reset(Input input = Input::Scripted);
// Forgets the registered classes too, as in a fresh process.
WINAX_API void ForgetClasses();

WINAX_API std::vector<std::string> Journal();
WINAX_API void Note(const std::string& sEntry);

// Fails the nth call of op after Reset, or every call when nth is 0.
WINAX_API void FailCall(Op op, int iNth = 0, FailMode mode = FailMode::Result);

// Answers of the next message boxes, in order; unscripted boxes answer IDOK.
WINAX_API void ScriptBoxAnswer(int iAnswer);

// The user's input, taken in order whenever the message queue runs empty. With nothing left,
// GetMessageA reports an error rather than waiting for ever, unless the input is the display's.
WINAX_API void ScriptClose();                       // WM_CLOSE posted to the newest top-level window
WINAX_API void ScriptResize(int cx, int cy);        // the newest top-level window resized
WINAX_API void ScriptQuit(int iExitCode);           // a quit posted from elsewhere
WINAX_API void ScriptMessageError();                // GetMessageA fails
WINAX_API void ScriptCall(std::function<void()> fn); // anything else, run on the waiting thread

WINAX_API void SetScreenSize(int cx, int cy);
WINAX_API void SetControlInstalled(bool bInstalled);
// What the control reports as its movie, in place of the path it was given.
WINAX_API void SetMovieReadBack(const std::u16string& sPath);

WINAX_API int LiveWindows();
WINAX_API int LiveControls();
WINAX_API int LiveStrings();
WINAX_API int ComDepth();
WINAX_API bool QuitPending();
WINAX_API int QueuedMessages();
WINAX_API std::optional<WindowInfo> Describe(HWND hWnd);

} // namespace winax
