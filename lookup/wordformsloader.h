#pragma once

#include <functional>
#include <memory>

class QObject;

namespace vombra {

class WordForms;

// Loads word forms on a thread of its own, so that the window goes on answering while
// Hunspell reads a dictionary of tens of megabytes, and hands the outcome back on the thread
// that started the load, through that thread's event loop:
//     WordFormsLoader loader([] { return WordForms::Load("uk"); }, [] { /* TakeWordForms */ });
class WordFormsLoader {
public:
    using Load = std::function<std::unique_ptr<WordForms>()>;

    // Starts `load` on a new thread. Once it has returned or raised, `ended` runs on this
    // thread's event loop, unless the loader has gone by then; an error that `ended` raises is
    // reported (Guarded).
    WordFormsLoader(Load load, std::function<void()> ended);
    WordFormsLoader(const WordFormsLoader&) = delete;
    WordFormsLoader& operator=(const WordFormsLoader&) = delete;
    // Does not wait for the load: one that ends later drops what it loaded on its own thread.
    ~WordFormsLoader();

    // Whether `ended` has run.
    bool Ended() const { return ended_; }

    // Once Ended(): what the load answered (word forms, or none); raises, on this thread, the
    // error that the load raised on its own. Call once.
    std::unique_ptr<WordForms> TakeWordForms();

private:
    struct Outcome;

    void End();

    std::function<void()> onEnded_;
    bool ended_ = false;
    // Set while `ended` runs, which may release the loader.
    bool* releasedWhileEnding_ = nullptr;
    // Receives the load's end on this thread; shared with the load's thread until it goes.
    std::unique_ptr<QObject> receiver_;
    std::shared_ptr<Outcome> outcome_;
};

}  // namespace vombra
