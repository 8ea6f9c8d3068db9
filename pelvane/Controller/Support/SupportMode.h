#pragma once
// The support editing modes; the objects of a model's support data fall into
// the kind groups USER (AUTO and USER), CONE and TREE (TREE and TREEBRANCH).
enum SupportMode : int {
    AUTO = 1,
    USER = 2,
    CONE = 3,
    TREE = 4,
    TREEBRANCH = 5,
    CONTACTAREA = 6,
    NOTSUPPORT = 7,
};
