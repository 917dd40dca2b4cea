/*
 * Routes every box or chooser through a hook handler. A file-local strict handler fails the test
 * on any prompt and cancels it. A UiScript installs itself when built, records each prompt and
 * answers it from a queue of steps in order, then restores the handler it replaced when destroyed.
 */
#include "support/UiScript.h"

#include <gtest/gtest.h>

namespace kcvtest {

namespace {

const char* kindName(UiPromptKind kind)
{
    switch (kind) {
        case UiPromptKind::MessageBox:
            return "message box";
        case UiPromptKind::OpenFile:
            return "open-file chooser";
        case UiPromptKind::SaveFile:
            return "save-file chooser";
        case UiPromptKind::Folder:
            return "folder chooser";
    }
    // Reached only for a kind value outside the listed enumerators.
    return "prompt";
}

class StrictHandler : public UiHookHandler {
public:
    UiAnswer answer(const UiPrompt& prompt) override
    {
        ADD_FAILURE() << "unscripted " << kindName(prompt.kind) << ": \"" << prompt.text.toStdString()
                      << "\" (" << prompt.caption.toStdString() << ")";
        // Answering Cancel lets the code under test go on instead of waiting.
        return UiAnswer{IDCANCEL, {}};
    }
};

StrictHandler g_strict;

}  // namespace

void installStrictUiHooks()
{
    setUiHookHandler(&g_strict);
}

UiScript::UiScript() : previous_(uiHookHandler())
{
    setUiHookHandler(this);
}

UiScript::~UiScript()
{
    // With no earlier handler it falls back to the strict one, so a prompt after the script still
    // fails; a nested script restores the outer script.
    setUiHookHandler(previous_ ? previous_ : &g_strict);
    EXPECT_TRUE(steps_.isEmpty()) << steps_.size() << " scripted answer(s) never used";
}

UiScript& UiScript::answerMessageBox(int result, const QString& textContains)
{
    steps_.append(Step{Step::MessageBox, result, textContains});
    return *this;
}

UiScript& UiScript::chooseFile(const QString& path)
{
    steps_.append(Step{Step::File, IDOK, path});
    return *this;
}

UiScript& UiScript::chooseFolder(const QString& path)
{
    steps_.append(Step{Step::Folder, IDOK, path});
    return *this;
}

UiScript& UiScript::cancelChooser()
{
    steps_.append(Step{Step::Cancel, IDCANCEL, {}});
    return *this;
}

UiAnswer UiScript::answer(const UiPrompt& prompt)
{
    prompts_.append(prompt);
    if (steps_.isEmpty()) {
        ADD_FAILURE() << "no scripted answer left for " << kindName(prompt.kind) << ": \""
                      << prompt.text.toStdString() << "\"";
        return UiAnswer{IDCANCEL, {}};
    }
    // The step is taken before the fit check, so a mismatched step is used up and the next prompt
    // meets the following step.
    const Step step = steps_.takeFirst();
    const bool isBox = prompt.kind == UiPromptKind::MessageBox;
    // A Cancel step fits any chooser (open, save or folder) but no message box; for example,
    // cancelChooser() meeting a folder chooser yields IDCANCEL with empty text.
    const bool fits = step.kind == Step::MessageBox ? isBox
                      : step.kind == Step::Folder   ? prompt.kind == UiPromptKind::Folder
                      : step.kind == Step::File
                          ? prompt.kind == UiPromptKind::OpenFile || prompt.kind == UiPromptKind::SaveFile
                          : !isBox;
    if (!fits) {
        ADD_FAILURE() << "scripted answer does not fit the " << kindName(prompt.kind) << ": \""
                      << prompt.text.toStdString() << "\"";
        return UiAnswer{IDCANCEL, {}};
    }
    if (isBox) {
        // An empty textContains skips the check; a missing text only adds a failure, and the
        // scripted result is still returned.
        if (!step.text.isEmpty() && !prompt.text.contains(step.text))
            ADD_FAILURE() << "message box \"" << prompt.text.toStdString() << "\" lacks \""
                          << step.text.toStdString() << "\"";
        return UiAnswer{step.result, {}};
    }
    // For a chooser the step's text is the chosen path; for a Cancel step it is empty.
    return UiAnswer{step.result, step.text};
}

}  // namespace kcvtest
