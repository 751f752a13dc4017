// A second process for the store's tests: writes through a real FileKeyValueStore so that the
// tests can race processes against each other and kill them mid-write.
//
//   orvane_store_helper append DIR KEY PREFIX COUNT   adds PREFIX-0 .. PREFIX-(COUNT-1) as lines
//   orvane_store_helper churn DIR KEY                 rewrites KEY with self-checking payloads
//                                                     until killed
//   orvane_store_helper put DIR KEY TEXT              writes TEXT once
//   orvane_store_helper fill DIR KEY SIZE LIMIT       writes SIZE bytes with files capped at
//                                                     LIMIT bytes, as on a full disk; exits 1
//                                                     when the store refuses
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "StorePayload.h"
#include "store/FileKeyValueStore.h"

using orvane::platform::FileKeyValueStore;

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::string mode = argv[1];
    FileKeyValueStore store(argv[2], FileKeyValueStore::Watching::off);
    const std::string key = argv[3];

    if (mode == "append" && argc == 6) {
        const int count = std::atoi(argv[5]);
        for (int i = 0; i < count; ++i) {
            const std::string member = std::string(argv[4]) + "-" + std::to_string(i);
            if (!store.update(key, [&](const std::optional<std::string>& stored) {
                    return orvane::test::withLine(stored.value_or(""), member);
                })) {
                return 1;
            }
        }
        return 0;
    }
    if (mode == "churn" && argc == 4) {
        std::mt19937 random(std::random_device{}());
        for (;;) {
            std::uniform_int_distribution<std::size_t> length(0, 100'000);
            if (!store.write(key, orvane::test::checkedPayload(
                                      length(random), static_cast<std::uint32_t>(random()))))
                return 1;
        }
    }
    if (mode == "fill" && argc == 6) {
        // The write then fails with EFBIG instead of the process being killed.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{std::strtoul(argv[5], nullptr, 10), std::strtoul(argv[5], nullptr, 10)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        return store.write(key, orvane::test::checkedPayload(std::strtoul(argv[4], nullptr, 10), 7))
                   ? 0
                   : 1;
    }
    if (mode == "put" && argc == 5) return store.write(key, argv[4]) ? 0 : 1;
    std::fputs("usage: see the comment at the top of StoreHelper.cpp\n", stderr);
    return 2;
}
