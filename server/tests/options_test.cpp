#include "options.h"
#include "pg_db.h"

#include <gtest/gtest.h>

namespace aerovell::scores {
namespace {

TEST(ParseOptions, ReadsTheCommandLine) {
  std::string error;
  const auto defaults = ParseOptions({}, error);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->host, "127.0.0.1");
  EXPECT_EQ(defaults->port, 8642);
  EXPECT_EQ(defaults->database, "scores.sqlite");
  EXPECT_EQ(defaults->max_per_minute, 30u);
  EXPECT_EQ(defaults->max_versions_per_minute, 120u);
  EXPECT_EQ(defaults->max_connections, 1024u);
  EXPECT_EQ(defaults->max_per_address, 16u);
  EXPECT_TRUE(defaults->trusted_proxies.empty());

  const auto given = ParseOptions({"--listen",
                                   "[::1]:0",
                                   "--db",
                                   "x/s.db",
                                   "--max-per-minute",
                                   "0",
                                   "--max-versions-per-minute",
                                   "7",
                                   "--clients-followed",
                                   "50",
                                   "--max-connections",
                                   "100",
                                   "--max-per-address",
                                   "3",
                                   "--trust-proxy",
                                   "10.0.0.1",
                                   "--trust-proxy",
                                   "::FFFF:10.0.0.2",
                                   "--threads",
                                   "2",
                                   "--quiet"},
                                  error);
  ASSERT_TRUE(given) << error;
  EXPECT_EQ(given->host, "::1");
  EXPECT_EQ(given->port, 0);
  EXPECT_EQ(given->database, "x/s.db");
  EXPECT_EQ(given->max_per_minute, 0u);
  EXPECT_EQ(given->max_versions_per_minute, 7u);
  EXPECT_EQ(given->clients_followed, 50u);
  EXPECT_EQ(given->max_connections, 100u);
  EXPECT_EQ(given->max_per_address, 3u);
  EXPECT_EQ(given->trusted_proxies, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
  EXPECT_EQ(given->threads, 2);
  EXPECT_TRUE(given->quiet);
}

TEST(ParseOptions, RefusesWhatItCannotRead) {
  const std::vector<std::vector<std::string>> cases = {
      {"--listen"},
      {"--listen", "8642"},
      {"--listen", "127.0.0.1:"},
      {"--listen", "127.0.0.1:65536"},
      {"--listen", "127.0.0.1:-1"},
      {"--listen", "::1:8642"},
      {"--listen", "[]:8642"},
      {"--listen", ":8642"},
      {"--db", ""},
      {"--max-per-minute", "-1"},
      {"--max-per-minute", "ten"},
      {"--threads", "0"},
      {"--max-connections", "0"},
      {"--max-per-address", "-1"},
      {"--clients-followed", "0"},
      {"--trust-proxy", "proxy.example"},
      {"--trust-proxy", "10.0.0.0/8"},
      {"--port", "1"},
      {"extra"},
      {"--copy-records"},
      {"--copy-records", "a.sqlite"},
      {"--copy-records", "", "b.sqlite"},
  };
  for (const auto& args : cases) {
    std::string error;
    EXPECT_FALSE(ParseOptions(args, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(ParseOptions, ReadsACopyOfTheRecords) {
  std::string error;
  const auto copy = ParseOptions({"--copy-records", "old.sqlite", "postgresql://u@127.0.0.1:5432/scores"}, error);
  ASSERT_TRUE(copy) << error;
  ASSERT_TRUE(copy->copy_records);
  EXPECT_EQ(copy->copy_records->first, "old.sqlite");
  EXPECT_EQ(copy->copy_records->second, "postgresql://u@127.0.0.1:5432/scores");
  EXPECT_FALSE(ParseOptions({}, error)->copy_records);
}

// A file name keeps meaning SQLite; PostgreSQL is named by an address or by
// libpq's words, and the log names it without the password.
TEST(PostgresTarget, TellsADatabaseFromAFileAndHidesThePassword) {
  const struct {
    const char* target;
    bool postgres;
    const char* shown;
  } cases[] = {
      {"scores.sqlite", false, ""},
      {"/var/lib/aerovell/scores.sqlite", false, ""},
      {"postgres.sqlite", false, ""},
      {"./a=b.sqlite", false, ""},
      {"x=1", false, ""},
      {"postgresql://aerovell@127.0.0.1:5432/scores", true, "postgresql://aerovell@127.0.0.1:5432/scores"},
      {"postgres://aerovell:secret@127.0.0.1/scores?sslmode=disable", true, "postgresql://aerovell@127.0.0.1/scores"},
      {"host=127.0.0.1 port=5433 dbname=scores user=game password=secret", true,
       "postgresql://game@127.0.0.1:5433/scores"},
      {"dbname=scores", true, "postgresql:///scores"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPostgresTarget(c.target), c.postgres) << c.target;
    if (c.postgres) {
      EXPECT_EQ(DescribePostgresTarget(c.target), c.shown) << c.target;
    }
  }
}

}  // namespace
}  // namespace aerovell::scores
