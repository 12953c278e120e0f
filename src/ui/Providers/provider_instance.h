#pragma once

#include <QJSEngine>
#include <QQmlEngine>
#include <functional>

// Where QML gets the one instance of a state holder. The application root
// supplies the holders it owns; without a supplier (a screen tested on its
// own, tooling) each engine gets a fresh holder in its default state, owned
// by that engine.
template <typename Holder>
class ProviderInstance {
public:
    using Supplier = std::function<Holder*()>;

    // Pass an empty supplier to stop supplying (for example when the owner goes).
    static void supply(Supplier supplier) { supplier_() = std::move(supplier); }

    // The supplied holder, for C++ callers outside QML; null without a supplier.
    static Holder* supplied() {
        const Supplier& supplier = supplier_();
        return supplier ? supplier() : nullptr;
    }

    static Holder* create(QQmlEngine*, QJSEngine*) {
        if (const Supplier& supplier = supplier_()) {
            Holder* holder = supplier();
            // The supplier owns it; the engine must not delete it with itself.
            QJSEngine::setObjectOwnership(holder, QJSEngine::CppOwnership);
            return holder;
        }
        return new Holder;
    }

private:
    static Supplier& supplier_() {
        static Supplier supplier;
        return supplier;
    }
};
