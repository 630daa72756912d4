// Several instances on one PostgreSQL database, and what only PostgreSQL
// has: its schema rules, a lost connection, a held lock, the limits the
// instances keep together, and copying records between the two stores.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "pg_db.h"
#include "pg_score_store.h"
#include "pg_test_server.h"
#include "score_test_support.h"
#include "service_process.h"
#include "store_backend.h"
#include "store_place.h"

namespace aerovell::scores {
namespace {

using aerovell::testing::TempDir;
using testing::Get;
using testing::kTableTarget;
using testing::kVersionTarget;
using testing::ScoreTarget;
using testing::ServiceProcess;
using testing::StoreKind;
using testing::StorePlace;
using Clock = std::chrono::steady_clock;

// What the database holds, as text: every relation and function of its
// schema, and the rows of the tables asked for.
std::string Fingerprint(const std::string& target, const std::vector<std::string>& tables) {
  PgConnection db(target, PgTimeouts{});
  std::string text = db.Execute(
                           "SELECT coalesce(string_agg(c.relname || ':' || c.relkind::text, ',' ORDER BY c.relname), '') "
                           "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE n.nspname = 'public'")
                         .Text(0, 0);
  text += "|" + db.Execute("SELECT coalesce(string_agg(proname, ',' ORDER BY proname), '') FROM pg_proc "
                           "WHERE pronamespace = 'public'::regnamespace")
                    .Text(0, 0);
  for (const auto& table : tables)
    text += "|" + db.Execute("SELECT coalesce(string_agg(t::text, ',' ORDER BY t::text), '') FROM " + table + " t")
                      .Text(0, 0);
  return text;
}

class PgInstances : public ::testing::Test {
 protected:
  // An instance in a folder of its own (for its log) on the shared database.
  std::unique_ptr<ServiceProcess> Start(std::vector<std::string> extra = {"--max-per-minute", "0"}) {
    folders_.push_back(std::make_unique<TempDir>());
    extra.insert(extra.begin(), {"--db", place_.Target()});
    auto service = std::make_unique<ServiceProcess>(folders_.back()->Path(), extra);
    EXPECT_GT(service->Port(), 0) << service->Log();
    return service;
  }
  StorePlace place_{StoreKind::kPostgres};
  std::vector<std::unique_ptr<TempDir>> folders_;
};

TEST_F(PgInstances, AValueIssuedByOneIsTakenOnceByTheOtherAndBothPagesAgree) {
  auto a = Start(), b = Start();
  const auto version = Get(a->Port(), kVersionTarget);
  ASSERT_EQ(version.status, 200);
  const std::string target = ScoreTarget("Иван", 1500, EchoValue(version.body), "Россия");
  EXPECT_EQ(Get(b->Port(), target).body, "OK");
  for (const int port : {b->Port(), a->Port()}) {
    const auto replay = Get(port, target);
    EXPECT_EQ(replay.status, 400) << port;
    EXPECT_EQ(replay.body, "ERROR the echo value is unknown, expired or spent");
  }
  EXPECT_EQ(place_.Rows(), 1);

  const auto page_a = Get(a->Port(), kTableTarget), page_b = Get(b->Port(), kTableTarget);
  EXPECT_NE(page_a.body.find("<td>Иван</td><td>Россия</td><td class=\"n\">1500</td>"), std::string::npos);
  EXPECT_EQ(page_a.body, page_b.body);
  // Each page was made once and is made again when the other instance stores.
  EXPECT_EQ(testing::SubmitAsTheGame(b->Port(), "Anna", 2000, "UK"), "OK");
  const auto again_a = Get(a->Port(), kTableTarget);
  EXPECT_NE(again_a.body.find("<td>Anna</td>"), std::string::npos);
  EXPECT_LT(again_a.body.find("<td>Anna</td>"), again_a.body.find("<td>Иван</td>"));
  EXPECT_EQ(again_a.body, Get(b->Port(), kTableTarget).body);
}

TEST_F(PgInstances, TheLimitsCountOneClientAcrossAllInstances) {
  const std::vector<std::string> limits = {"--max-per-minute", "3", "--max-versions-per-minute", "6"};
  auto a = Start(limits), b = Start(limits);
  testing::AwayFromTheTurnOfAMinute(std::chrono::seconds(10));
  std::vector<int> statuses;
  for (int i = 0; i < 4; ++i) {
    const int port = (i % 2 ? b : a)->Port();
    const auto version = Get(port, kVersionTarget);
    statuses.push_back(Get(port, ScoreTarget("P", 1, EchoValue(version.body), "")).status);
  }
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429}));
  const auto other = Get(b->Port(), kVersionTarget, "127.0.0.9");
  EXPECT_EQ(Get(a->Port(), ScoreTarget("Q", 1, EchoValue(other.body), ""), "127.0.0.9").status, 200)
      << "another client";
  EXPECT_EQ(place_.Rows(), 4);

  // The version queries too, each instance counting the other's.
  const int64_t values = place_.QueryInteger("SELECT count(*) FROM echo_values");
  EXPECT_EQ(Get(b->Port(), kVersionTarget).status, 200);
  EXPECT_EQ(Get(a->Port(), kVersionTarget).status, 200);
  const auto refused = Get(b->Port(), kVersionTarget);
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.body, "ERROR too many requests, try again in a minute");
  EXPECT_EQ(place_.QueryInteger("SELECT count(*) FROM echo_values"), values + 2) << "a refusal issues no value";
}

TEST_F(PgInstances, SixtyFourConnectionsRacingOneValueStoreOneRecord) {
  auto a = Start(), b = Start();
  const std::string target = ScoreTarget("Race", 77, EchoValue(Get(a->Port(), kVersionTarget).body), "");
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  constexpr int kRacers = 64;
  std::atomic<int> ready{0};
  std::vector<std::string> answers(kRacers);
  std::vector<std::thread> racers;
  for (int i = 0; i < kRacers; ++i) {
    racers.emplace_back([&, i] {
      // Connected first, each from an address of its own, then all at once.
      const int fd = testing::ConnectFrom((i % 2 ? b : a)->Port(), testing::SourceAddress(40, i));
      ++ready;
      const auto until = Clock::now() + std::chrono::seconds(10);
      while (ready < kRacers && Clock::now() < until) std::this_thread::yield();
      if (fd < 0) return;
      std::string answer;
      if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        while (Clock::now() < until + std::chrono::seconds(10)) {
          pollfd p{fd, POLLIN, 0};
          if (poll(&p, 1, 1000) <= 0) continue;
          const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
          if (n <= 0) break;
          answer.append(buffer, static_cast<size_t>(n));
        }
      }
      close(fd);
      answers[static_cast<size_t>(i)] = answer;
    });
  }
  for (auto& t : racers) t.join();
  int stored = 0, refused = 0;
  for (const auto& answer : answers) {
    const size_t body = answer.find("\r\n\r\n");
    const std::string text = body == std::string::npos ? "" : answer.substr(body + 4);
    if (answer.rfind("HTTP/1.1 200", 0) == 0 && text == "OK") ++stored;
    if (answer.rfind("HTTP/1.1 400", 0) == 0 && text == "ERROR the echo value is unknown, expired or spent")
      ++refused;
  }
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(refused, kRacers - 1);
  EXPECT_EQ(place_.Rows(), 1);
}

TEST_F(PgInstances, AKillOfOneInstanceUnderLoadLosesNoAnsweredRecord) {
  const std::vector<std::string> unlimited = {"--max-per-minute", "0", "--max-versions-per-minute", "0"};
  auto a = Start(unlimited), b = Start(unlimited);
  // A value from the instance about to die is still good on the other (for
  // a client of its own: the load's client holds its newest 16 only).
  const std::string kept = ScoreTarget("Kept", 5, EchoValue(Get(a->Port(), kVersionTarget, "127.0.0.9").body), "");
  constexpr int kClients = 4;
  const int ports[2] = {a->Port(), b->Port()};
  std::atomic<int> answered_ok{0};
  std::atomic<bool> stop{false}, only_b{false};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      // The version from one instance, the record to the other, until the
      // balancer learns that one is gone.
      for (int i = 0; i < 5000 && !stop; ++i) {
        const bool b_alone = only_b;
        const auto version = Get(ports[b_alone ? 1 : (i + c) % 2], kVersionTarget);
        if (version.status != 200) continue;
        const auto stored = Get(ports[b_alone ? 1 : (i + c + 1) % 2],
                                ScoreTarget("K" + std::to_string(c), static_cast<uint16_t>(i), EchoValue(version.body),
                                            ""));
        if (stored.body == "OK") ++answered_ok;
      }
    });
  }
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (answered_ok < 200 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  a->Stop(SIGKILL);
  const int at_kill = answered_ok;
  only_b = true;
  // The other goes on serving those that come to it.
  while (answered_ok < at_kill + 50 && Clock::now() < until + std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stop = true;
  for (auto& t : clients) t.join();
  EXPECT_GE(answered_ok.load(), at_kill + 50) << "the survivor stopped storing";

  const int64_t rows = place_.Rows();
  EXPECT_GE(rows, answered_ok.load()) << "an answered record was lost";
  EXPECT_LE(rows, answered_ok.load() + kClients);
  EXPECT_EQ(Get(b->Port(), kept).body, "OK");
  EXPECT_EQ(place_.Rows(), rows + 1);
}

TEST_F(PgInstances, ALostConnectionAnswers503AndTheNextRequestConnectsAfresh) {
  const auto cut_every_connection = [&] {
    place_.Execute(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
        "WHERE datname = current_database() AND pid <> pg_backend_pid()");
  };
  // Without limits the record's own statement meets the lost connection;
  // with them the shared count is asked first and meets it there.
  const std::vector<std::vector<std::string>> settings = {
      {"--max-per-minute", "0", "--max-versions-per-minute", "0"}, {}};
  for (const auto& limits : settings) {
    SCOPED_TRACE(limits.empty() ? "default limits" : "no limits");
    auto a = Start(limits);
    const int64_t rows = place_.Rows();
    const std::string target = ScoreTarget("Later", 9, EchoValue(Get(a->Port(), kVersionTarget).body), "");
    EXPECT_EQ(Get(a->Port(), kTableTarget).status, 200);
    cut_every_connection();
    const auto lost = Get(a->Port(), target);
    EXPECT_EQ(lost.status, 503);
    EXPECT_EQ(lost.body, "ERROR the score table is not available");
    EXPECT_EQ(Get(a->Port(), target).body, "OK") << "the value was not spent by the failure";
    EXPECT_EQ(Get(a->Port(), kTableTarget).status, 200);
    EXPECT_EQ(place_.Rows(), rows + 1);
    // Reads are tried once more on a fresh connection: the page does not fail.
    cut_every_connection();
    EXPECT_EQ(Get(a->Port(), kTableTarget).status, 200);
    EXPECT_EQ(a->Stop(SIGTERM), 0);
    EXPECT_NE(a->Log().find(" score 503 the score table is not available: "), std::string::npos) << a->Log();
  }
}

TEST_F(PgInstances, AHeldLockEndsInARefusalNotAWait) {
  auto a = Start();
  const std::string target = ScoreTarget("Held", 9, EchoValue(Get(a->Port(), kVersionTarget).body), "");
  PgConnection holder(place_.Target(), PgTimeouts{});
  holder.Execute("BEGIN; LOCK TABLE scores IN ACCESS EXCLUSIVE MODE");
  const auto held = Get(a->Port(), target);  // the client gives up after 5 s
  EXPECT_EQ(held.status, 503);
  EXPECT_EQ(Get(a->Port(), kTableTarget).status, 503);
  holder.Execute("COMMIT");
  EXPECT_EQ(Get(a->Port(), target).body, "OK");
  a->Stop(SIGTERM);
  EXPECT_NE(a->Log().find("lock timeout"), std::string::npos) << a->Log();
}

// Databases the service must not take: the start stops, the message says
// why, and nothing in them is changed.
TEST_F(PgInstances, AForeignOrNewerDatabaseIsRefusedAndLeftAsItWas) {
  const struct {
    const char* what;
    const char* sql;
    std::vector<std::string> tables;
    const char* message;
  } cases[] = {
      {"another program's database", "CREATE TABLE t(x integer); INSERT INTO t VALUES (1)", {"t"},
       "holds tables but is no score database"},
      {"a newer service's database",
       "CREATE TABLE score_schema(version integer); INSERT INTO score_schema VALUES (7);"
       "CREATE TABLE scores(id integer); INSERT INTO scores VALUES (1)",
       {"score_schema", "scores"},
       "has schema 7, newer than this service's 2"},
      {"a version table without records", "CREATE TABLE score_schema(version integer); INSERT INTO score_schema VALUES (1)",
       {"score_schema"}, "holds tables but is no score database"},
  };
  for (const auto& c : cases) {
    const StorePlace place(StoreKind::kPostgres);
    place.Execute(c.sql);
    const std::string before = Fingerprint(place.Target(), c.tables);
    std::string log;
    EXPECT_EQ(testing::RunServiceToEnd(place.Folder(), {"--listen", "127.0.0.1:0", "--db", place.Target()}, log), 1)
        << c.what;
    EXPECT_NE(log.find(c.message), std::string::npos) << c.what << ": " << log;
    EXPECT_EQ(Fingerprint(place.Target(), c.tables), before) << c.what;
  }
  // No server there: the start stops at once with the cause.
  std::string log;
  EXPECT_EQ(testing::RunServiceToEnd(place_.Folder(),
                                     {"--listen", "127.0.0.1:0", "--db", "postgresql://aerovell:secret@127.0.0.1:1/x"},
                                     log),
            1);
  EXPECT_NE(log.find("cannot connect to postgresql://aerovell@127.0.0.1:1/x: "), std::string::npos) << log;
  EXPECT_EQ(log.find("secret"), std::string::npos) << "the password stays out of the log: " << log;
}

TEST_F(PgInstances, AnEmptyDatabaseGetsTheVersionedSchemaOnce) {
  { Stores first(place_.Target(), SharedLimits{}, 1); }
  const std::string made = Fingerprint(place_.Target(), {"score_schema"});
  EXPECT_NE(made.find("scores:r"), std::string::npos) << made;
  EXPECT_NE(made.find("scores_by_rank:i"), std::string::npos) << made;
  EXPECT_NE(made.find("|(2)"), std::string::npos) << "version 2: " << made;
  { Stores second(place_.Target(), SharedLimits{}, 1); }
  EXPECT_EQ(Fingerprint(place_.Target(), {"score_schema"}), made);
}

// The tables of the first schema, with a record, as the service before
// verified records left them: brought up to date at the start, the record kept
// and unverified, and verifiable from then on.
TEST_F(PgInstances, TablesOfTheFirstSchemaAreUpgradedWithTheirRecords) {
  place_.Execute(std::string("CREATE TABLE score_schema(version integer NOT NULL); INSERT INTO score_schema VALUES (1);") +
                 PgSchemaStep(0) +
                 ";INSERT INTO scores(name, country, score, created) VALUES ('Иван', 'Россия', 1200, 1700000000)");
  Stores stores(place_.Target(), SharedLimits{}, 1);
  const auto best = stores.Store().Best(10);
  ASSERT_EQ(best.size(), 1u);
  EXPECT_EQ(best[0].name, "Иван");
  EXPECT_FALSE(best[0].verified);
  EXPECT_EQ(place_.QueryInteger("SELECT max(version) FROM score_schema"), kPgSchemaVersion);
  EXPECT_EQ(stores.Store().MarkVerified(best[0].id, "replay", "00000001"), VerifyOutcome::kVerified);
  EXPECT_EQ(stores.Store().BestVerified(10).size(), 1u);
}

TEST_F(PgInstances, TheTableIsReadOffTheRankIndex) {
  { Stores stores(place_.Target(), SharedLimits{}, 1); }
  place_.Execute(
      "INSERT INTO scores(name, country, score, created) "
      "SELECT 'p' || i, '', (i * 7919) % 65536, 0 FROM generate_series(1, 20000) i; ANALYZE scores");
  PgConnection db(place_.Target(), PgTimeouts{});
  const PgResult plan = db.Execute(
      "EXPLAIN SELECT id, name, country, score, created FROM scores ORDER BY score DESC, id LIMIT 100");
  std::string steps;
  for (int i = 0; i < plan.Rows(); ++i) steps += plan.Text(i, 0) + "\n";
  EXPECT_NE(steps.find("Index Scan using scores_by_rank"), std::string::npos) << steps;
  EXPECT_EQ(steps.find("Sort"), std::string::npos) << "sorted afresh: " << steps;
}

// The limits the instances keep together, with the bounds they have in one
// process: a client's own oldest values go, a full table takes from the
// clients holding the most, the rate counts follow a bounded number of
// clients, and the sweep clears what has passed.
TEST_F(PgInstances, TheSharedLimitsKeepTheirBoundsAndTheSweepClearsThePast) {
  SharedLimits limits;
  limits.values_capacity = 40;
  limits.values_per_client = 16;
  limits.scores_per_minute = 5;
  limits.versions_per_minute = 5;
  limits.clients_followed = 3;
  PgScoreStore store(place_.Target(), limits, 2, PgScoreStore::Opening::kCreate, false);
  // 20 s into a minute of the wall clock, so that no minute turns under the test.
  const int64_t wall_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  const auto now = Clock::now() + std::chrono::milliseconds(60000 - wall_ms % 60000 + 20000);
  const auto count = [&](const std::string& where) {
    return place_.QueryInteger("SELECT count(*) FROM " + where);
  };

  std::vector<std::string> flood;
  for (int i = 0; i < 20; ++i) flood.push_back(store.Issue("flood1", now + std::chrono::milliseconds(i)));
  EXPECT_EQ(count("echo_values WHERE client = 'flood1'"), 16);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(count("echo_values WHERE p = '" + flood[static_cast<size_t>(i)] + "'"), i < 4 ? 0 : 1) << i;

  const std::string player = store.Issue("player", now);
  for (const char* client : {"flood2", "flood3"})
    for (int i = 0; i < 16; ++i) store.Issue(client, now + std::chrono::milliseconds(i));
  EXPECT_EQ(count("echo_values"), 49);
  store.Sweep(now);
  EXPECT_EQ(count("echo_values"), 40);
  EXPECT_EQ(count("echo_values WHERE client = 'flood1'"), 13);
  EXPECT_EQ(count("echo_values WHERE p = '" + flood[19] + "'"), 1) << "a client's newest stay";
  EXPECT_EQ(store.Add({0, "Player", "", 1, 0}, player, now), AddOutcome::kStored) << "the player's one value stays";

  for (int client = 0; client < 5; ++client)
    EXPECT_TRUE(store.Allow(Counted::kScore, "c" + std::to_string(client), now + std::chrono::milliseconds(client)));
  const auto later = now + std::chrono::milliseconds(10);
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(store.Allow(Counted::kScore, "c4", later)) << i;
  EXPECT_FALSE(store.Allow(Counted::kScore, "c4", later));
  EXPECT_TRUE(store.Allow(Counted::kVersion, "c4", later)) << "versions are counted apart";
  EXPECT_EQ(count("rate_counts WHERE what = 0"), 5);
  store.Sweep(now);
  EXPECT_EQ(count("rate_counts WHERE what = 0"), 3);
  EXPECT_EQ(count("rate_counts WHERE what = 0 AND client IN ('c2', 'c3', 'c4')"), 3) << "the most recently seen stay";
  EXPECT_FALSE(store.Allow(Counted::kScore, "c4", later));
  EXPECT_TRUE(store.Allow(Counted::kScore, "c0", later)) << "a forgotten client starts afresh";

  // Later: the expired values and the past minutes' counts are swept.
  store.Sweep(now + std::chrono::minutes(11));
  EXPECT_EQ(count("echo_values"), 0);
  EXPECT_EQ(count("rate_counts"), 0);
  EXPECT_TRUE(store.Allow(Counted::kScore, "c4", now + std::chrono::minutes(11)));
}

// --copy-records both ways: every row with its id, so the same page.
TEST_F(PgInstances, CopyingRecordsBothWaysKeepsEveryRowAndTheOrder) {
  StorePlace sqlite(StoreKind::kSqlite);
  {
    Stores stores(sqlite.Target(), SharedLimits{}, 1);
    for (int i = 0; i < 2500; ++i) {
      const auto now = Clock::now();
      ASSERT_EQ(stores.Store().Add({0, "Игрок " + std::to_string(i), i % 3 ? "Россия" : "", (i * 37) % 100, 1700000000 + i},
                                   stores.Values().Issue("127.0.0.1", now), now),
                AddOutcome::kStored);
    }
  }
  {
    // Verified records keep their replays (every byte value), games and values.
    Stores stores(sqlite.Target(), SharedLimits{}, 1);
    std::string replay;
    for (int b = 0; b < 256; ++b) replay += static_cast<char>(b);
    for (int64_t id : {1, 2, 2400})
      ASSERT_EQ(stores.Store().MarkVerified(id, replay + std::to_string(id), "game" + std::to_string(id)),
                VerifyOutcome::kVerified);
  }
  sqlite.Execute("DELETE FROM scores WHERE id % 10 = 3");  // gaps in the ids
  sqlite.Execute("INSERT INTO scores(name, country, score, created) VALUES ('a\"b\\c', '{x,y}', 50, 0)");
  const auto records = sqlite.AllRecords();
  ASSERT_EQ(records.size(), 2251u);
  ASSERT_EQ(std::count_if(records.begin(), records.end(), [](const ScoreRecord& r) { return r.verified; }), 3);
  ASSERT_FALSE(records[0].p.empty());

  std::string log;
  ASSERT_EQ(testing::RunServiceToEnd(sqlite.Folder(), {"--copy-records", sqlite.Target(), place_.Target()}, log), 0)
      << log;
  EXPECT_NE(log.find("copied 2251 records"), std::string::npos) << log;
  EXPECT_EQ(place_.AllRecords(), records);

  // Back again into a new file, with the server named by libpq's words.
  const auto pg = testing::PgTestServer::Shared().Port();
  const std::string words = "host=127.0.0.1 port=" + std::to_string(pg) + " user=aerovell dbname=" +
                            place_.Target().substr(place_.Target().rfind('/') + 1);
  StorePlace back(StoreKind::kSqlite);
  ASSERT_EQ(testing::RunServiceToEnd(back.Folder(), {"--copy-records", words, back.Target()}, log), 0) << log;
  EXPECT_EQ(back.AllRecords(), records);

  // The same pages from all three.
  std::string pages[3];
  const std::string targets[3] = {sqlite.Target(), place_.Target(), back.Target()};
  for (int i = 0; i < 3; ++i) {
    auto service = std::make_unique<ServiceProcess>(back.Folder(), std::vector<std::string>{"--db", targets[i]});
    ASSERT_GT(service->Port(), 0) << service->Log();
    pages[i] = Get(service->Port(), kTableTarget).body;
    // New records go on after the copied ones.
    EXPECT_EQ(testing::SubmitAsTheGame(service->Port(), "New", 1, ""), "OK");
  }
  EXPECT_EQ(pages[0], pages[1]);
  EXPECT_EQ(pages[0], pages[2]);
  EXPECT_EQ(place_.AllRecords().back().id, records.back().id + 1);

  // A receiving table that holds records is refused and left as it was; so
  // is copying from a file that is not there.
  const auto held = place_.AllRecords();
  EXPECT_EQ(testing::RunServiceToEnd(sqlite.Folder(), {"--copy-records", sqlite.Target(), place_.Target()}, log), 1);
  EXPECT_NE(log.find("already holds 2252 records"), std::string::npos) << log;
  EXPECT_EQ(place_.AllRecords(), held);
  const auto missing = sqlite.Folder() / "missing.sqlite";
  EXPECT_EQ(testing::RunServiceToEnd(sqlite.Folder(), {"--copy-records", missing.string(), place_.Target()}, log), 1);
  EXPECT_NE(log.find("No such file"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace aerovell::scores
