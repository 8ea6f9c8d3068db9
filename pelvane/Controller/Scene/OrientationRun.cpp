/*
 * Works as a chain of asynchronous steps, one model at a time. Start fixes the list of ids and
 * queues Next, Next opens a step on the scene and gives a job to the thread pool, and OnProposed
 * closes the step and calls Next again. Models are held by id and looked up anew at each stage,
 * since the event loop runs in between and one may be gone by then. The normal end and Cancel both
 * go through End.
 */
#include "Controller/Scene/OrientationRun.h"

#include <QDebug>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/ModelQueries.h"
#include "Controller/Scene/SceneManager.h"

OrientationRun::OrientationRun(QObject* parent) : QObject(parent) {}

OrientationRun::~OrientationRun() {
    // A proposal still computed is dropped: the job owns all it reads.
    if (watcher_) watcher_->disconnect(this);
}

bool OrientationRun::Start(SceneManager* scene) {
    if (running_ || !scene) return false;
    ids_.clear();
    for (const ModelObject* model : scene->GetSelectedObjects(true)) ids_.append(model->GetId());
    if (ids_.isEmpty()) return false;
    scene_ = scene;
    done_ = 0;
    running_ = true;
    current_.clear();
    qInfo().noquote() << QStringLiteral("Orientation of %1 model(s) starts.").arg(ids_.size());
    QMetaObject::invokeMethod(this, &OrientationRun::Next, Qt::QueuedConnection);
    return true;
}

void OrientationRun::Next() {
    if (!running_) return;
    while (done_ < ids_.size()) {
        ModelObject* model = FindModelObjectById(ids_[done_]);
        if (!scene_ || !model) {
            ++done_;
            continue;
        }
        current_ = ids_[done_];
        // The step opens before the job is prepared, so the job reads the model as
        // BeginOrientation leaves it; step_ is kept for the EndOrientation that closes it.
        step_ = scene_->BeginOrientation(model);
        OrientationJob job = AutoRotate::PrepareJob(*model);
        if (watcher_) watcher_->disconnect(this);
        // The last watcher may still wait for a dropped answer: it goes with
        // this one's replacement, never before its future ends.
        watcher_ = std::make_unique<QFutureWatcher<Proposal>>();
        connect(watcher_.get(), &QFutureWatcher<Proposal>::finished, this,
                &OrientationRun::OnProposed);
        watcher_->setFuture(QtConcurrent::run([job = std::move(job)]() mutable {
            Proposal proposal;
            proposal.ok = AutoRotate::Propose(job, proposal.rotation);
            return proposal;
        }));
        return;
    }
    End(false);
}

void OrientationRun::OnProposed() {
    if (!running_ || !watcher_) return;
    const Proposal proposal = watcher_->result();
    ModelObject* model = FindModelObjectById(current_);
    // A failed proposal closes the step too, with null in place of a rotation.
    if (scene_ && model)
        scene_->EndOrientation(model, step_, proposal.ok ? &proposal.rotation : nullptr);
    current_.clear();
    ++done_;
    // Three models give 33, 66 and 100. A slot may call Cancel here: Next then finds running_
    // false and returns.
    emit signalPercentage(done_ * 100 / int(ids_.size()));
    Next();
}

void OrientationRun::Cancel() {
    if (!running_) return;
    if (watcher_) watcher_->disconnect(this);
    // current_ is empty when Cancel comes before the queued Next has begun a model; no step is
    // open then.
    ModelObject* model = current_.isEmpty() ? nullptr : FindModelObjectById(current_);
    if (scene_ && model) scene_->EndOrientation(model, step_, nullptr);
    current_.clear();
    End(true);
}

void OrientationRun::End(bool cancelled) {
    // Cleared before the signals, so a slot on signalFinished can call Start again.
    running_ = false;
    ids_.clear();
    qInfo().noquote() << (cancelled ? "Orientation cancelled." : "Orientation ended.");
    emit signalPercentage(100);
    emit signalFinished(cancelled);
}
