#pragma once

#include <Qt>

#include "platform/dialogs.h"

class QWidget;

namespace corvale {

// The dialogs of the running game, as real modal Qt windows. Each box is
// parented to the active window, so it stays above it and blocks it.
class QtDialogs final : public Dialogs {
 public:
  void ShowMessage(const QString& text) override;
  QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText) override;
  void ShowModal(QDialog& form) override;
  void ErrorBox(const QString& text) override;
  bool OpenFile(OpenFileRequest& request) override;
  bool AskYesNo(const QString& text) override;
  Answer AskWithCheckBox(const QString& question, const QString& detail, const QString& yes, const QString& no,
                         const QString& checkBox) override;
  std::optional<QString> AskName(const QString& caption, const QString& prompt, const QString& defaultText) override;
  std::optional<QString> AskText(const QString& caption, const QString& prompt, const QString& defaultText) override;
  bool ShowWaiting(const QString& text, const std::function<bool()>& finished) override;
};

// The frame of the game's dialogs and boxes: a title with the system menu
// and a close button, no minimise or maximise box, no resizing.
Qt::WindowFlags DialogFrame();

// Moves a window so that it stands centred on the screen it is on.
void CentreOnScreen(QWidget& window);

}  // namespace corvale
