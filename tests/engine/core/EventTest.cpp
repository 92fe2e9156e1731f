/*
 * Pins down the rules of events and delegates: handlers run in the order they were added,
 * duplicates count, removal goes by receiver and method, and a raise keeps to its own list even
 * when a handler changes the event or raises it again. Helper structs append short strings to a
 * trace, which the test compares with the expected order. They hold raw pointers to the trace, so
 * it is declared before them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"

using engine::Delegate;
using engine::Event;

namespace {

struct Listener {
    std::vector<std::string>* trace;
    // Tells receivers apart: tag "x" with A(1) leaves "xA1".
    std::string tag;
    void A(int v) { trace->push_back(tag + "A" + std::to_string(v)); }
    void B(int v) { trace->push_back(tag + "B" + std::to_string(v)); }
};

TEST(EventTest, StartsWithOneEmptyHandlerAndRaisesSafely) {
    Event<int> e;
    EXPECT_EQ(e.Count(), 1u);
    e.Raise(3);  // nothing to observe, must not fail
    Delegate<int> d;
    EXPECT_EQ(d.Count(), 1u);
    d.Invoke(1);
}

TEST(EventTest, OrderDuplicatesAndRemovalOfTheLastEqualHandler) {
    std::vector<std::string> trace;
    Listener x{&trace, "x"}, y{&trace, "y"};
    Event<int> e;
    e.Add(&x, &Listener::A);
    e.Add(&y, &Listener::A);
    e.Add(&x, &Listener::A);
    e.Raise(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"xA1", "yA1", "xA1"}));

    // A handler built anew with the same receiver and method removes the last equal entry.
    trace.clear();
    e.Remove(&x, &Listener::A);
    e.Raise(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"xA2", "yA2"}));

    // Same receiver, other method: removes nothing. Other receiver, same method: removes nothing.
    trace.clear();
    e.Remove(&x, &Listener::B);
    Listener z{&trace, "z"};
    e.Remove(&z, &Listener::A);
    e.Raise(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"xA3", "yA3"}));
    // The empty starting handler plus x and y make three; the two failed removals took nothing
    // away.
    EXPECT_EQ(e.Count(), 3u);
}

struct Mutator {
    Event<int>* event;
    std::vector<std::string>* trace;
    Listener* target;
    void AddsLater(int) {
        trace->push_back("adds");
        event->Add(target, &Listener::A);
    }
    void RemovesLater(int) {
        trace->push_back("removes");
        event->Remove(target, &Listener::A);
    }
};

TEST(EventTest, RaiseDeliversToTheListAsItWasWhenTheRaiseBegan) {
    std::vector<std::string> trace;
    Listener later{&trace, "L"};
    Event<int> e;
    Mutator m{&e, &trace, &later};

    e.Add(&m, &Mutator::AddsLater);
    e.Raise(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"adds"}));  // the added handler is not called by this raise
    trace.clear();
    // Only the mutator goes. The handler it added stays, so the next raise traces LA2 alone.
    e.Remove(&m, &Mutator::AddsLater);
    e.Raise(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"LA2"}));

    trace.clear();
    Event<int> f;
    Mutator r{&f, &trace, &later};
    f.Add(&r, &Mutator::RemovesLater);
    f.Add(&later, &Listener::A);
    f.Raise(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"removes", "LA3"}));  // removed during the raise, still called
    trace.clear();
    f.Raise(4);
    EXPECT_EQ(trace, (std::vector<std::string>{"removes"}));
}

struct Nester {
    Event<int>* inner;
    std::vector<std::string>* trace;
    void Outer(int v) {
        trace->push_back("outer" + std::to_string(v));
        // The test for 1 ends the recursion: the nested call arrives with 2 and raises nothing.
        if (v == 1) inner->Raise(2);
    }
};

TEST(EventTest, NestedRaiseCompletesBeforeTheOuterDeliveryGoesOn) {
    std::vector<std::string> trace;
    Event<int> e;
    Nester n{&e, &trace};
    Listener tail{&trace, "t"};
    e.Add(&n, &Nester::Outer);
    e.Add(&tail, &Listener::A);
    e.Raise(1);
    // The inner raise reaches both handlers, giving outer2 and tA2, before the outer one gets to
    // the tail with 1.
    EXPECT_EQ(trace, (std::vector<std::string>{"outer1", "outer2", "tA2", "tA1"}));
}

TEST(EventTest, DelegateIsAValueAndOldCopiesKeepTheirList) {
    std::vector<std::string> trace;
    Listener x{&trace, "x"};
    using H = engine::Handler<int>;
    Delegate<int> d;
    // A later += on d does not reach this copy. It still holds just the empty handler, so invoking
    // it leaves the trace empty.
    Delegate<int> before = d;
    d += H::Member(&x, &Listener::A);
    before.Invoke(1);
    EXPECT_TRUE(trace.empty());
    d.Invoke(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"xA2"}));
    d -= H::Member(&x, &Listener::B);  // not there: same list
    EXPECT_EQ(d.Count(), 2u);
    d -= H::Member(&x, &Listener::A);
    EXPECT_EQ(d.Count(), 1u);
}

TEST(EventTest, FunctionHandlersAreKeyedByReceiverAndTag) {
    int calls = 0;
    int key = 0;
    Event<> e;
    e.Add(engine::Handler<>::Function(&key, 1, [&] { ++calls; }));
    e.Add(engine::Handler<>::Function(&key, 2, [&] { calls += 10; }));
    e.Raise();
    EXPECT_EQ(calls, 11);
    // A new lambda with another body still matches, since only the key's address and the number 1
    // count. The next raise then adds 10 alone, from 11 to 21.
    e.Remove(engine::Handler<>::Function(&key, 1, [] {}));
    e.Raise();
    EXPECT_EQ(calls, 21);
}

}  // namespace
