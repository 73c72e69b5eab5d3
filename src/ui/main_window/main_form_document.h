// What the main window does when the document tells it what happened: the
// listener that the window keeps for its whole life (main_form_document.cpp).
#pragma once

#include "app/document.h"

class TMainForm;

class DocumentView : public DocumentListener {
public:
    explicit DocumentView(TMainForm& f);  // listens from here on
    ~DocumentView() override;

    void FileNameChanged(const std::string& shown) override;
    void StateReplaced(const StateChange& change) override;
    void RunningChanged(bool running) override;
    void StepDone() override;
    void RunFault(const std::string& message) override;
    void RunEnded() override;
    void RecordingChanged(bool now) override;
    void RecordingStopped(const std::string& why) override;
    void RecordingEnded(const std::string& note) override;
    void CommentLoaded(const std::vector<std::string>& lines) override;
    void CommandsChanged() override;
    void PreviewChanged() override;
    void VelocitiesNulled() override;
    void UndoChanged() override;

private:
    void DrawTaonsNow();
    void DrawTaonsAfterStep();  // the trails record the new pixels
    void DrawSpiralNow();
    TMainForm& f_;
};
