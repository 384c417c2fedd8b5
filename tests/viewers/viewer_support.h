// The viewers' ground: a small web server on loopback with the pages and documents the
// tests ask for, a real engine whose frames poll the real HTTP client, and PDFs made to
// order (one filled colour per page, so a drawn page can be checked by its pixels).
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/curl/curl_http.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/pdf.h"
#include "platform/poppler/poppler_pdf.h"
#include "platform/world3d/texture.h"
#include "support/pdf_pages.h"

namespace ViewerTest {

using TestSupport::ColourPagesPdf;

// Serves fixed bodies by path; counts the requests of each path.
class Pages {
public:
    struct Page {
        int status = 200;
        std::string contentType;
        std::string body;
        int delayMs = 0;
    };

    Pages() {
        m_server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            Page page{404, "text/plain", "no such page", 0};
            {
                std::lock_guard lock(m_mutex);
                ++m_hits[req.path];
                auto it = m_pages.find(req.path);
                if (it != m_pages.end()) {
                    page = it->second;
                }
            }
            if (page.delayMs > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(page.delayMs));
            }
            res.status = page.status;
            res.set_content(page.body, page.contentType);
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_server.is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~Pages() {
        m_server.stop();
        m_thread.join();
    }
    void Set(const std::string& path, Page page) {
        std::lock_guard lock(m_mutex);
        m_pages[path] = std::move(page);
    }
    int Hits(const std::string& path) {
        std::lock_guard lock(m_mutex);
        return m_hits[path];
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    bool Running() const { return m_port > 0 && m_server.is_running(); }

private:
    httplib::Server m_server;
    std::mutex m_mutex;
    std::map<std::string, Page> m_pages;
    std::map<std::string, int> m_hits;
    int m_port = 0;
    std::thread m_thread;
};

class Fixture : public testing::Test {
protected:
    Fixture() {
        m_io = engine.AddIoSource([t = http] { t->Poll(); }, [t = http] { return t->Busy(); });
    }
    void SetUp() override { ASSERT_TRUE(pages.Running()); }

    // Runs frames of 1/60 s (pausing for the network) until done holds; false after 10 s of real time.
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            engine.RunFrame(1.0 / 60);
            if (http->Busy()) {
                http->WaitForActivity(5);
            }
        }
        return true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.RunFrame(1.0 / 60);
        }
    }
    // Runs frames for that much engine time.
    void Wait(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

    Pages pages;
    Expo::Platform::Engine engine;
    std::shared_ptr<Expo::Platform::CurlHttpTransport> http =
        std::make_shared<Expo::Platform::CurlHttpTransport>();
    Expo::Platform::Http::ScopedTransport m_scoped{http};
    Expo::Platform::Pdf::ScopedReader m_reader{Expo::Platform::PopplerPdfReader()};
    Expo::Platform::Subscription m_io;
};

}  // namespace ViewerTest
