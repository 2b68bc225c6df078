/*
 * Hands a caller's requests to the shared engine thread, where the tasks do their work. Starting
 * posts the new task there; stopping and taking a snapshot run a closure there and wait for its
 * result. Starting or resuming first releases the task held before. Nothing here locks task_, so
 * calls on one handle must not overlap.
 */
#include "core/download/download_engine.h"

#include <optional>

#include "core/download/control_file.h"
#include "core/download/engine_task.h"
#include "core/download/engine_thread.h"

namespace lanyue {
namespace {

std::shared_ptr<EngineTask> StartOnEngine(const DownloadTask& task, std::optional<ControlData> resume) {
    auto& engine = EngineThread::Instance();
    auto started = std::make_shared<EngineTask>(engine.Multi(), engine.Flusher(), task, std::move(resume));
    engine.Post([started, &engine] {
        engine.Adopt(started);
        started->Start();
    });
    return started;
}

}  // namespace

DownloadEngine::DownloadEngine() = default;

DownloadEngine::~DownloadEngine() {
    Release();
}

void DownloadEngine::AddTask(const DownloadTask& task) {
    Release();
    task_ = StartOnEngine(task, std::nullopt);
}

void DownloadEngine::GetTaskData(ResumeState& state) const {
    if (!task_) return;
    // Owned jointly with the closure, which may still run and write here after the wait has given
    // up.
    auto snapshot = std::make_shared<std::optional<std::string>>();
    const auto task = task_;
    if (EngineThread::Instance().RunAndWait([task, snapshot] { *snapshot = task->Snapshot(); },
                                            task->StopWaitMs()) &&
        *snapshot)
        state.bytes = **snapshot;
}

void DownloadEngine::StopTask(ResumeState& state) {
    if (!task_) return;
    const auto task = std::move(task_);
    task_.reset();
    // FireEvents drops the events of a detached task, even if the wait below runs out.
    task->Detach();
    auto snapshot = std::make_shared<std::optional<std::string>>();
    const auto stop = [task, snapshot] {
        task->Stop();
        *snapshot = task->Snapshot();
    };
    if (EngineThread::Instance().RunAndWait(stop, task->StopWaitMs()) && *snapshot) state.bytes = **snapshot;
}

void DownloadEngine::ResumeTask(const DownloadTask& task, const ResumeState& state) {
    // Must come before the read below: stopping the earlier task may write the same control file.
    Release();
    const std::string text =
        state.bytes.empty() ? ReadControlFile(ControlFilePath(task.savePath)) : state.bytes;
    // Text that doesn't parse gives no record, and the task then starts from byte 0.
    task_ = StartOnEngine(task, ParseControl(text));
}

int64_t DownloadEngine::DoneLength() const {
    return task_ ? task_->DoneLength() : 0;
}

int64_t DownloadEngine::Speed() {
    return task_ ? task_->TakeSpeed() : 0;
}

int64_t DownloadEngine::TotalSpeed() {
    return TakeTransferred();
}

void DownloadEngine::Release() {
    ResumeState ignored;
    StopTask(ignored);
}

}  // namespace lanyue
