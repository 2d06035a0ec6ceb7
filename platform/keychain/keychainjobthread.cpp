// SPDX-License-Identifier: MIT
#include "platform/keychain/keychainjobthread.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <future>
#include <memory>
#include <utility>

namespace qvn {

namespace {

struct Worker
{
    QMutex mutex;
    QThread *thread = nullptr;
    QObject *context = nullptr; ///< lives on `thread`; jobs are its children
    bool closed = false;
};

Worker &worker()
{
    static Worker instance;
    return instance;
}

// Runs while the QCoreApplication is destroyed, when everything the thread needs still exists.
void stopWorker()
{
    Worker &w = worker();
    QThread *thread = nullptr;
    {
        QMutexLocker lock(&w.mutex);
        w.closed = true;
        thread = std::exchange(w.thread, nullptr);
        w.context = nullptr;
    }
    if (thread) {
        thread->quit();
        thread->wait();
        delete thread;
    }
}

KeychainJobThread::Answer failedAnswer(const char *text)
{
    return KeychainJobThread::Answer { QKeychain::OtherError, QString::fromLatin1(text), {} };
}

// The caller's side of one job. It answers exactly once: when the job ends, or, when the
// thread stopped before the job could end, as the last reference to it goes.
class Reply
{
public:
    Reply() = default;
    Reply(const Reply &) = delete;
    Reply &operator=(const Reply &) = delete;
    ~Reply()
    {
        if (!m_answered)
            m_promise.set_value(failedAnswer("the keychain stopped before it answered"));
    }

    std::future<KeychainJobThread::Answer> future() { return m_promise.get_future(); }
    void answer(KeychainJobThread::Answer answer)
    {
        if (std::exchange(m_answered, true))
            return;
        m_promise.set_value(std::move(answer));
    }

private:
    std::promise<KeychainJobThread::Answer> m_promise;
    bool m_answered = false;
};

} // namespace

KeychainJobThread::Answer KeychainJobThread::run(std::function<QKeychain::Job *(QObject *parent)> makeJob)
{
    auto reply = std::make_shared<Reply>();
    std::future<Answer> answer = reply->future();
    {
        Worker &w = worker();
        QMutexLocker lock(&w.mutex);
        if (w.closed)
            return failedAnswer("the keychain is closed: the application is shutting down");
        if (!w.thread) {
            w.thread = new QThread;
            w.thread->setObjectName(QStringLiteral("qvn-keychain"));
            w.context = new QObject;
            w.context->moveToThread(w.thread);
            QObject::connect(w.thread, &QThread::finished, w.context, &QObject::deleteLater);
            w.thread->start();
            qAddPostRoutine(stopWorker);
        }
        if (QThread::currentThread() == w.thread) {
            Q_ASSERT_X(false, "KeychainJobThread::run", "called on the keychain thread");
            return failedAnswer("a keychain call on the keychain thread itself");
        }
        QObject *context = w.context;
        QMetaObject::invokeMethod(
            context,
            [reply, context, makeJob = std::move(makeJob)] {
                QKeychain::Job *job = makeJob(context);
                job->setAutoDelete(true);
                job->setInsecureFallback(false);
                QObject::connect(job, &QKeychain::Job::finished, job, [reply](QKeychain::Job *finished) {
                    Answer answer { finished->error(), finished->errorString(), {} };
                    if (const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
                        answer.data = read->binaryData();
                    reply->answer(std::move(answer));
                });
                job->start();
            },
            Qt::QueuedConnection);
    }
    // The posted call above holds the other reference: blocks here, running nothing of this
    // thread, until the job ends or the keychain thread stops.
    reply.reset();
    return answer.get();
}

} // namespace qvn
