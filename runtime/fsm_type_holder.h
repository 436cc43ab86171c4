#pragma once

#include <type_traits>

namespace runtime {

// A registered type, tested for derivation without an object of it: wildcard transitions apply to
// every registered state and event type that derives from a given base.
class type_holder {
public:
    virtual ~type_holder() = default;

    // Whether the held type is, or unambiguously and publicly derives from, the type `base` holds.
    [[nodiscard]] bool derivesFrom(const type_holder& base) const { return base.catchesPointer(*this); }

private:
    template <class> friend class type_holder_t;

    // The language's handler matching does the derivation test: a handler for Base* catches a thrown
    // Derived*. Only used while a scheme is built, so the cost of a throw does not matter.
    [[noreturn]] virtual void throwNullPointer() const = 0;
    [[nodiscard]] virtual bool catchesPointer(const type_holder& thrower) const = 0;
};

template <class T> class type_holder_t final : public type_holder {
    using held = std::remove_cv_t<T>;

    [[noreturn]] void throwNullPointer() const override { throw static_cast<held*>(nullptr); }

    [[nodiscard]] bool catchesPointer(const type_holder& thrower) const override {
        try {
            thrower.throwNullPointer();
        } catch (held*) {
            return true;
        } catch (const volatile void*) {
            // A pointer to a type that does not derive from `held`.
        }
        return false;
    }
};

} // namespace runtime
