#include "runtime/fsm_type_holder.h"

#include <gmock/gmock.h>

#include <memory>

namespace {

using runtime::type_holder;
using runtime::type_holder_t;

struct Base {};
struct Derived : Base {};
struct Grandchild : Derived {};
struct Unrelated {};
struct Hidden : private Base {};
struct Left : Base {};
struct Right : Base {};
struct Diamond : Left, Right {};
struct Shared {};
struct VirtualLeft : virtual Shared {};
struct VirtualRight : virtual Shared {};
struct VirtualDiamond : VirtualLeft, VirtualRight {};

template <class T> std::shared_ptr<type_holder> holder() {
    return std::make_shared<type_holder_t<T>>();
}

TEST(FsmTypeHolderTest, DerivationIsTestedWithoutObjects) {
    struct Row {
        const char* name;
        std::shared_ptr<type_holder> type;
        std::shared_ptr<type_holder> base;
        bool derives;
    };
    const Row rows[] = {
        {"same type", holder<Base>(), holder<Base>(), true},
        {"direct base", holder<Derived>(), holder<Base>(), true},
        {"indirect base", holder<Grandchild>(), holder<Base>(), true},
        {"const-qualified registration", holder<const Derived>(), holder<Base>(), true},
        {"virtual base", holder<VirtualDiamond>(), holder<Shared>(), true},
        {"derived is not a base", holder<Base>(), holder<Derived>(), false},
        {"unrelated", holder<Unrelated>(), holder<Base>(), false},
        {"private base", holder<Hidden>(), holder<Base>(), false},
        {"ambiguous base", holder<Diamond>(), holder<Base>(), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.type->derivesFrom(*row.base), row.derives) << row.name;
}

} // namespace
