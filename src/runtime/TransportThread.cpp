#include "TransportThread.h"

#include "HandedOff.h"

#include <QMetaObject>

namespace orvane {

TransportThread::TransportThread(const QString &name)
    : context_(new QObject) {
    thread_.setObjectName(name);
    context_->moveToThread(&thread_);
    // The context and every object parented to it are deleted on the thread as it ends.
    QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
    thread_.start();
}

TransportThread::~TransportThread() {
    if (stop_)
        run(stop_);
    thread_.quit();
    thread_.wait();
}

void TransportThread::post(std::function<void()> work) {
    QMetaObject::invokeMethod(context_, HandedOff(std::move(work)), Qt::QueuedConnection);
}

void TransportThread::run(std::function<void()> work) {
    Handover done; // what the work did, the caller reads once the call returns
    QMetaObject::invokeMethod(context_, HandedOff([&work, &done] {
                                  work();
                                  done.release();
                              }),
                              Qt::BlockingQueuedConnection);
    done.acquire();
}

} // namespace orvane
