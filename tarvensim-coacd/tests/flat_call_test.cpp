/*
 * Checks how thrown values and raw texts become heap messages that the caller releases, with null
 * standing for no error.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tarvensim_coacd/flat_call.hpp"

namespace tarvensim_coacd::flat {
namespace {

/// The message's text, released afterwards.
std::string take(char* message) {
  // Copies the text before releasing it; the message must not be null, since std::string cannot be
  // built from null.
  std::string text = message;
  CoACD_free_error_message(message);
  return text;
}

TEST(CatchIntoMessage, TurnsWhatWasThrownIntoText) {
  const char* unknown = "unknown C++ exception in CoACD_run";
  EXPECT_EQ(catch_into_message([] {}, unknown), nullptr);
  EXPECT_EQ(take(catch_into_message([] { throw std::invalid_argument("threshold out of range"); }, unknown)),
            "threshold out of range");
  // An empty what() still gives a message, so it stays distinct from the null of a call that threw
  // nothing. Types outside std::exception get the fallback text.
  EXPECT_EQ(take(catch_into_message([] { throw std::runtime_error(""); }, unknown)), "");
  EXPECT_EQ(take(catch_into_message([] { throw 42; }, unknown)), unknown);
  EXPECT_EQ(take(catch_into_message([] { throw std::string("not an exception"); }, unknown)), unknown);
}

TEST(CopyErrorMessage, CopiesAndNamesAMissingText) {
  const char text[] = "broken mesh";
  char* copy = copy_error_message(text);
  // The copy needs storage of its own, because take releases it.
  EXPECT_NE(copy, text);
  EXPECT_EQ(take(copy), "broken mesh");
  EXPECT_EQ(take(copy_error_message(nullptr)), "unknown C++ exception in CoACD");
  CoACD_free_error_message(nullptr);
}

}  // namespace
}  // namespace tarvensim_coacd::flat
