#pragma once
// Engine-internal (Bullet side). A narrow phase that answers some steps itself and hands the rest
// to the algorithm Bullet would use for the pair, which it owns.
#include <btBulletDynamicsCommon.h>

#include <new>

namespace engine::detail {

class WrappingAlgorithm : public btCollisionAlgorithm {
public:
    WrappingAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, btCollisionAlgorithm* inner)
        : btCollisionAlgorithm(ci), inner_(inner) {}
    ~WrappingAlgorithm() override {
        if (!inner_) return;
        inner_->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(inner_);
    }

    btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1, const btDispatcherInfo& dispatchInfo,
                                   btManifoldResult* resultOut) override {
        return inner_->calculateTimeOfImpact(body0, body1, dispatchInfo, resultOut);
    }
    void getAllContactManifolds(btManifoldArray& manifoldArray) override { inner_->getAllContactManifolds(manifoldArray); }

    // Makes a `Wrapper` around the algorithm `inner` would make.
    template <class Wrapper>
    struct CreateFunc final : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* inner = nullptr;
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0Wrap,
                                                       const btCollisionObjectWrapper* body1Wrap) override {
            btCollisionAlgorithm* wrapped = inner ? inner->CreateCollisionAlgorithm(ci, body0Wrap, body1Wrap) : nullptr;
            if (!wrapped) return nullptr;
            // Not from the dispatcher's pool: its blocks are sized for Bullet's own algorithms.
            // Freeing goes through the dispatcher, which hands anything outside its pool to
            // btAlignedFree.
            void* mem = btAlignedAlloc(sizeof(Wrapper), 16);
            return new (mem) Wrapper(ci, wrapped);
        }
    };

protected:
    btCollisionAlgorithm* inner_;
};

}  // namespace engine::detail
