#pragma once
// The views that listen to the core, told in turn: the view it plays in first,
// then every other (the control window). Listeners come and go with their
// windows, never during a report, so reports walk the list as it stands (the
// position is reported on every frame step: no copy there).
#include <algorithm>
#include <vector>

#include "player/player_view.h"

namespace player {

class CoreListeners : public CoreListener {
public:
    void add(CoreListener& l) { list_.push_back(&l); }
    void remove(CoreListener& l) { list_.erase(std::remove(list_.begin(), list_.end(), &l), list_.end()); }

    void transportChanged() override {
        for (CoreListener* l : list_) l->transportChanged();
    }
    void showPosition(std::int32_t k, const std::string& readout) override {
        for (CoreListener* l : list_) l->showPosition(k, readout);
    }
    void sectionStarted() override {
        for (CoreListener* l : list_) l->sectionStarted();
    }
    void seekProgress(std::int32_t done, std::int32_t total) override {
        for (CoreListener* l : list_) l->seekProgress(done, total);
    }
    void sectionCounter(int current, int count) override {
        for (CoreListener* l : list_) l->sectionCounter(current, count);
    }

private:
    std::vector<CoreListener*> list_;
};

}  // namespace player
