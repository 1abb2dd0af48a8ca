#include "lookup/wordformsloader.h"

#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include <QObject>

#include "lookup/wordforms.h"
#include "toolkit/application.h"

namespace vombra {

// What the load's thread leaves for the loader; the receiver is null once the loader has gone.
struct WordFormsLoader::Outcome {
    std::mutex mutex;
    QObject* receiver = nullptr;
    std::unique_ptr<WordForms> wordForms;
    std::exception_ptr error;
};

WordFormsLoader::WordFormsLoader(Load load, std::function<void()> ended)
    : onEnded_(std::move(ended))
    , receiver_(std::make_unique<QObject>())
    , outcome_(std::make_shared<Outcome>()) {
    outcome_->receiver = receiver_.get();
    // The thread never touches the loader: it hands `loader` over to the receiver's thread,
    // where it is used only while the receiver, and so the loader, still exists.
    std::thread([outcome = outcome_, load = std::move(load), loader = this] {
        std::unique_ptr<WordForms> wordForms;
        std::exception_ptr error;
        try {
            wordForms = load();
        } catch (...) {
            // Carried to the loader's thread and raised there: an exception must not end this
            // thread, which would end the program.
            error = std::current_exception();
        }
        const std::lock_guard lock(outcome->mutex);
        outcome->wordForms = std::move(wordForms);
        outcome->error = error;
        if (outcome->receiver != nullptr) {
            QMetaObject::invokeMethod(
                outcome->receiver, [loader] { loader->End(); }, Qt::QueuedConnection);
        }
    }).detach();
}

WordFormsLoader::~WordFormsLoader() {
    {
        const std::lock_guard lock(outcome_->mutex);
        outcome_->receiver = nullptr;
    }
    // The receiver takes an end posted to it and not yet run with it. Released by its own
    // `ended`, the loader is inside the receiver's event: the receiver goes once that is done.
    if (releasedWhileEnding_ != nullptr) {
        *releasedWhileEnding_ = true;
        receiver_.release()->deleteLater();
    }
}

void WordFormsLoader::End() {
    ended_ = true;
    bool released = false;
    releasedWhileEnding_ = &released;
    const std::function<void()> ended = std::move(onEnded_);
    Guarded(ended);
    if (!released) {
        releasedWhileEnding_ = nullptr;
    }
}

std::unique_ptr<WordForms> WordFormsLoader::TakeWordForms() {
    const std::lock_guard lock(outcome_->mutex);
    if (outcome_->error) {
        std::rethrow_exception(std::exchange(outcome_->error, nullptr));
    }
    return std::move(outcome_->wordForms);
}

}  // namespace vombra
