// Placing a chat history in the exhibitor chat window: the history answer read,
// every message turned into a bubble (with its time tag where a minute passed),
// beside reading the same answer into records alone, in the same run. Each count
// runs as its own case, so the time per message shows whether the cost is linear.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "chat/AllMessagesDao.h"
#include "chat/ChatUI.h"
#include "chat/ChatUICommunicator.h"
#include "chat/ExhibitorChatManager.h"
#include "platform/headless/scripted_http.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "scenes/ChatWindow.h"

using namespace Expo::Platform;
using Zelvo::Project::WebSocket::Scripts::Connection::ChatManager;

namespace {

// Two senders taking turns, a minute apart every fifth message, texts of several widths.
std::string History(int count) {
    std::string body = R"({"status":"ok","data":[)";
    const std::time_t start = std::time(nullptr) - count * 20;
    for (int i = 0; i < count; ++i) {
        const std::time_t at = start + (i / 5) * 60;
        std::tm local{};
        localtime_r(&at, &local);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
        const std::string text = i % 7 == 0 ? std::string(120, 'w') : "message number " + std::to_string(i);
        body += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + R"(,"sender":)" +
                (i % 2 ? "40" : "12") + R"(,"type":"text","message":")" + text + R"(","createdAt":")" + when +
                "\"}";
    }
    return body + "]}";
}

void BM_ParseHistoryOnly(benchmark::State& state) {
    const std::string body = History(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto dao = AllMessagesDao::createPayloadFromJson(body);
        benchmark::DoNotOptimize(dao);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlaceHistoryInWindow(benchmark::State& state) {
    Log::SetConsoleLevel("warning");
    const std::string body = History(static_cast<int>(state.range(0)));
    auto http = std::make_shared<ScriptedHttpTransport>();
    Http::ScopedTransport scoped{http};
    Engine engine;
    Subscription polling = engine.AddIoSource([http] { http->Poll(); }, [http] { return http->Busy(); });
    GameObject& service = GameObject::Create("Chat Service");
    ChatManager& chat = service.AddComponent<ChatManager>();
    chat.restBaseUrl = "https://chat.example.invalid";
    chat.token = "t";
    chat.currentChatWindowId = "w-1";
    UI::Canvas& canvas = UI::CreateCanvas("Chat Canvas");
    Expo::Scenes::ChatWindow::Window window = Expo::Scenes::ChatWindow::Build(canvas.gameObject());
    window.root->SetActive(true);
    engine.RunFrame(1.0 / 60);
    bool placed = false;
    Subscription done = ChatManager::onChatMessagesReceived.Subscribe([&](const auto&) { placed = true; });
    const std::string url = "https://chat.example.invalid/api/v1/chat/w-1/messages?authToken=t";

    for (auto _ : state) {
        state.PauseTiming();
        window.ui->ClearChatItems();
        engine.RunFrame(1.0 / 60);  // the cleared items are destroyed
        http->Reply(HttpMatch::Exact("GET", url), HttpResponse::FromStatus(200, body));
        placed = false;
        state.ResumeTiming();
        chat.GetAllChatMessages("w-1");
        while (!placed) {
            engine.RunFrame(1.0 / 60);
        }
        benchmark::DoNotOptimize(window.ui->GetChatItems().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["itemsKept"] = static_cast<double>(window.ui->GetChatItems().size());
}

}  // namespace

BENCHMARK(BM_ParseHistoryOnly)->Arg(1000)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaceHistoryInWindow)->Arg(1000)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
