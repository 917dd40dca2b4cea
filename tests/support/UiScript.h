#pragma once
// Scripted answers for message boxes and file choosers. Outside a script every box or chooser fails
// the running test and is answered with Cancel at once, so that no test ever waits for a person.
//
//     kcvtest::UiScript ui;
//     ui.answerMessageBox(IDYES).chooseFile(dir.file("out.kml"));
//     ... code under test ...
//     EXPECT_EQ(ui.prompts().size(), 2);
//
// Answers are used in order; each must match the kind of prompt it meets. A script that ends with
// answers left over fails the test.

#include "platform/ui/UiHooks.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace kcvtest {

class UiScript : public UiHookHandler {
public:
    UiScript();
    ~UiScript() override;
    UiScript(const UiScript&) = delete;
    UiScript& operator=(const UiScript&) = delete;

    // The next message box answers result; when textContains is given, the box's text must contain it.
    UiScript& answerMessageBox(int result, const QString& textContains = {});
    // The next open or save chooser returns path.
    UiScript& chooseFile(const QString& path);
    // The next folder chooser returns path.
    UiScript& chooseFolder(const QString& path);
    // The next chooser of any kind is cancelled.
    UiScript& cancelChooser();

    // Every prompt met so far, in order.
    const QList<UiPrompt>& prompts() const { return prompts_; }

    UiAnswer answer(const UiPrompt& prompt) override;

private:
    struct Step {
        enum Kind { MessageBox, File, Folder, Cancel } kind;
        int result = 0;
        QString text;
    };
    QList<Step> steps_;
    QList<UiPrompt> prompts_;
    UiHookHandler* previous_ = nullptr;
};

// Installs the handler that fails every unscripted box or chooser (the test main does this once).
void installStrictUiHooks();

}  // namespace kcvtest
