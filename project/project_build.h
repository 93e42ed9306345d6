#pragma once
// `elvarin-cli build PROJECT`: every output of a project made by the batch
// engine, redoing only what changed since the last build.
//
// The pictures are taken in the order of their names, whatever the order of
// the project file, so the bytes are the same for any order, any number of
// jobs and any shard split. A picture is redone when its content hash, its
// resolved settings or the program version differ from the build state, or
// when one of its outputs is missing or was changed since; every other file
// is left untouched. Outputs the project no longer asks for are removed, and
// only those the state lists (files the build made itself, unchanged since).
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_engine.h"
#include "batch/batch_job.h"
#include "project/project_file.h"
#include "project/shard.h"

namespace elvarin {

// A picture of a project with what its rules give it.
struct ProjectPicture {
    std::string name;  // its path as the project lists it ("icons/a.svg"), "/"-separated
    std::filesystem::path path;
    int line = 0;      // the line of the pattern that named it
    Style style;       // the project's style with the rules' styles laid over it
    std::optional<std::string> concept_name;
    std::optional<std::string> category;
};

// Every picture the patterns name, sorted by name, each once. A glob that
// matches nothing, or a rule that matches none of them, throws ProjectFileError.
std::vector<ProjectPicture> project_pictures(const Project& project);

// The settings of a style as a job (mode and parameters set, no pictures):
// the command line's reading of it. Throws with the reason.
using StyleResolver = std::function<BatchJob(const Style& style)>;

// The resolved settings as one text: what decides the bytes of the outputs.
std::string settings_fingerprint(const BatchJob& job);

struct BuildOptions {
    std::optional<Shard> shard;
    unsigned jobs = 1;
    std::string version;  // the program's version, recorded with every output
    std::FILE* intake_console = nullptr;
};

struct BuiltPicture {
    std::string name;
    std::optional<std::string> category;
    std::vector<IconRecord> records;  // full paths
    bool rebuilt = false;
};

struct BuildReport {
    std::vector<BuiltPicture> pictures;    // every picture of this shard that has its outputs, by name
    std::vector<PictureFailure> failures;  // by name
    std::size_t total = 0;                 // pictures of this shard
    std::size_t rebuilt = 0;
    std::size_t up_to_date = 0;
    std::vector<std::string> removed;      // output names removed
    std::vector<std::string> warnings;
    std::vector<std::filesystem::path> contact_sheets;  // pages written by this build
    bool interrupted = false;
};

// Builds the project (or its shard). Errors that stop everything before a
// file is written throw ProjectFileError; a picture that fails is a failure
// of the report, its earlier outputs kept.
BuildReport build_project(const Project& project, const StyleResolver& resolve, const BuildOptions& options,
                          const LogSink& log = {});

}  // namespace elvarin
