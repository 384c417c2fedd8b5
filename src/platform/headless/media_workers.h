// Worker threads of the media players. A player never waits for its worker: it raises the
// worker's cancel flag and forgets it (a DNS lookup or a slow read may hold the thread for a
// while). Finished workers are joined when the next one starts; the rest are cancelled and
// joined when the process ends, so no worker outlives the library state.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Expo::Platform::detail {

// One piece of background work. The owner drops its pointer to cancel; the worker polls the
// flag (through libav's interrupt callback) and its result is ignored on the main loop.
struct MediaOpen {
    virtual ~MediaOpen() = default;
    virtual void Wake() {}  // Unblocks a worker waiting on a condition of its own (process end).
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
};

class MediaWorkers {
public:
    ~MediaWorkers() {
        std::lock_guard lock(m_mutex);
        for (auto& worker : m_workers) {
            worker.op->cancelled = true;
            worker.op->Wake();
        }
        for (auto& worker : m_workers) {
            worker.thread.join();
        }
    }

    void Start(const std::shared_ptr<MediaOpen>& op, std::function<void()> work) {  // On a thread of its own.
        std::lock_guard lock(m_mutex);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            if (it->op->done) {
                it->thread.join();
                it = m_workers.erase(it);
            } else {
                ++it;
            }
        }
        m_workers.push_back(Worker{op, std::thread([op, work = std::move(work)] {
                                       work();
                                       op->done = true;
                                   })});
    }

    static MediaWorkers& Instance() {
        static MediaWorkers workers;
        return workers;
    }

private:
    struct Worker {
        std::shared_ptr<MediaOpen> op;
        std::thread thread;
    };
    std::mutex m_mutex;
    std::vector<Worker> m_workers;
};

}  // namespace Expo::Platform::detail
