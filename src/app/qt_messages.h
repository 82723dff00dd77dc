// The program's message boxes: task-modal, an OK button, the caption given
// (the program's own messages use "信息："). Texts arrive as GBK.
#pragma once

#include <QString>
#include <string>

#include "platform/messages.h"

class QWidget;

namespace kelvane::app {

// "信息：" in GBK.
std::string MessageCaption();

QString FromGbk(const std::string& gbk);
std::string ToGbk(const QString& text);

class QtMessageService : public platform::MessageService {
  public:
    void ShowInformation(const std::string& caption, const std::string& text) override;
    // Lays out a box without showing it, so that its style and fonts are
    // loaded before the first message is due.
    void Prepare();
};

}  // namespace kelvane::app
