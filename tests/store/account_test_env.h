#pragma once
// Account-store tests: a fresh database, the fake account server on loopback,
// a client pointed at it, a recording UI port and a log capture.

#include "fixtures/fake_server.h"
#include "manager/tnr_net_client.h"
#include "store/global_store.h"
#include "store/plugins_store.h"
#include "store/user_store.h"
#include "store_test_env.h"
#include "support/log_capture.h"
#include "support/recording_ui_port.h"

#include <memory>

namespace tnrstoretest {

class AccountStoreTest : public StoreDbTest {
protected:
  void SetUp() override {
    StoreDbTest::SetUp();
    UserStore::hooks() = {};
    PluginsStore::hooks() = {};
    GlobalStore::hooks() = {};
    GlobalStore::windowPort() = {};
    client_ = std::make_unique<TnrNetClient_c>(fake_.baseUrl().mid(7), "http://web.example", fake_.baseUrl() + "/",
                                               "http://web.example/", R"({"name":"SonavelMusic"})",
                                               MyNetChannelOptions_c{3000, 5000, 5000, 3},
                                               MyNetChannelOptions_c{3000, 5000, 5000, 3});
    UserStore::setClient(client_.get());
    PluginsStore::setClient(client_.get());
    GlobalStore::setClient(client_.get());
  }
  void TearDown() override {
    tnrtest::spinFor(50);  // background work of the stores under test ends first
    UserStore::setClient(nullptr);
    PluginsStore::setClient(nullptr);
    GlobalStore::setClient(nullptr);
    UserStore::hooks() = {};
    PluginsStore::hooks() = {};
    GlobalStore::hooks() = {};
    GlobalStore::windowPort() = {};
    client_.reset();
    StoreDbTest::TearDown();
  }

  // Every byte that left for the fake server: paths, queries, headers and bodies.
  QByteArray everythingSent() const {
    QByteArray all;
    for (const auto& r : fake_.requests()) {
      all += r.method + " " + r.path.toUtf8() + "?" + r.query.toString(QUrl::FullyDecoded).toUtf8() + "\n";
      for (const auto& [k, v] : r.headers) all += k + ": " + v + "\n";
      all += QByteArray::fromPercentEncoding(r.body) + "\n";
    }
    return all;
  }
  // Every log record's text.
  QString everythingLogged() const {
    QString all;
    for (const auto& e : logs_.entries) all += e.message + "\n";
    return all;
  }

  tnrtest::FakeServer fake_;
  tnrtest::RecordingUiPort ui_;
  tnrtest::LogCapture logs_;
  std::unique_ptr<TnrNetClient_c> client_;
};

}  // namespace tnrstoretest
