/*
 * Handles a few messages ahead of the procedures the main window and the viewer had before, and
 * passes the others on. A hand-over comes as separate messages, so its ask, its text and its
 * progress are kept in variables of the namespace until the end message gives the text to form1.
 * While a window is dragged, Docking works out the other window's place; a viewer drag sets the
 * adhesion flag that a later main window drag reads.
 */
#include "main_window/hook_msg.h"

#include <optional>
#include <utility>

#include "main_window/docking.h"
#include "main_window/form1.h"
#include "ui/twips.h"
#include "ui/wait_cursor.h"
#include "viewer/frm_list_viewer.h"

namespace HookMsg {

ui::ReplacedProcedure MainWindowProcedure;
ui::ReplacedProcedure ViewerProcedure;
std::wstring ReceivedCommand;

namespace {

// The ask of the hand-over being received, until its end.
struct Ask {
  HandOverKind kind = HandOverKind::Plain;
  DWORD senderThread = 0;
};
// A begin leaves this alone, because the ask is posted before it; a newer ask replaces an older
// one.
std::optional<Ask> pendingAsk;
bool receiving = false;  // between a begin and its end

Docking::TwipsPerPixel ScreenScale() { return {ui::TwipsPerPixelX(), ui::TwipsPerPixelY()}; }

void ReceiveAppMessage(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case kBegin:
      ReceivedCommand.clear();
      receiving = true;
      break;
    case kCharacter: ReceivedCommand += DecodeCharacter(lParam); break;
    case kEnd: {
      receiving = false;
      // Emptied before form1 is called, so an ask arriving meanwhile is kept for the next
      // hand-over, and one without an ask counts as plain.
      const std::optional<Ask> ask = std::exchange(pendingAsk, std::nullopt);
      {
        ui::WaitCursor wait;
        form1().HandOverReceived(ReceivedCommand, ask ? ask->kind : HandOverKind::Plain);
      }
      // Reached only when HandOverReceived has returned: an exception from it leaves the sender
      // without an answer.
      if (ask && ask->senderThread) PostThreadMessageW(ask->senderThread, HandOverTakenId, 0, 0);
      break;
    }
    default: break;
  }
}

void ReceiveAsk(WPARAM wParam, LPARAM lParam) {
  const auto kind = static_cast<HandOverKind>(wParam);
  pendingAsk = Ask{kind == HandOverKind::Easy ? kind : HandOverKind::Plain, static_cast<DWORD>(lParam)};
}

void MainWindowMoving(const RECT& proposed) {
  Form1& main = form1();
  frmListViewer& viewer = frmlistviewer();
  if (!viewer.IsLoaded()) return;
  if (const auto place = Docking::ViewerForMainDrag(proposed, main.IsListViewer, main.IsAdhesionMode, ScreenScale())) {
    viewer.Move(place->left, place->top);
  }
}

void ViewerMoving(const RECT& proposed) {
  Form1& main = form1();
  const Docking::ViewerDrag drag = Docking::ViewerDragged(proposed, main.Left(), main.Width(), ScreenScale());
  main.IsAdhesionMode = drag.isAdhesionMode;
  if (drag.mainWindow) main.Move(drag.mainWindow->left, drag.mainWindow->top);
}

}  // namespace

bool HandOverInProgress() { return receiving; }

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOVING) {
    // The rectangle is left as proposed: the main window moves where it is dragged.
    if (lParam) ui::Guarded(hwnd, [&] { MainWindowMoving(*reinterpret_cast<const RECT*>(lParam)); });
    return 0;
  }
  // An id of 0 means not registered. Without this test WM_NULL, which is 0, would match, and with
  // wParam 0 it would act as a begin and clear the text.
  if (AppMessageId != 0 && message == AppMessageId) {
    ui::Guarded(hwnd, [&] { ReceiveAppMessage(wParam, lParam); });
    return 0;
  }
  if (HandOverAskId != 0 && message == HandOverAskId) {
    ReceiveAsk(wParam, lParam);
    return 0;
  }
  return MainWindowProcedure.PassOn(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK ViewerWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_MOVING) return ViewerProcedure.PassOn(hwnd, message, wParam, lParam);
  // The viewer itself moves as proposed.
  if (lParam) ui::Guarded(hwnd, [&] { ViewerMoving(*reinterpret_cast<const RECT*>(lParam)); });
  return 0;
}

}  // namespace HookMsg
