# Random SetData and UpdateData calls, each compared with the model of helper-write-model.R:
# the identifier written read back, every set (through its probe) after every call, and all
# identifiers now and then. Frames of every kind of identifier and column, refused ones
# among them, large ones on both sides of the rows on which a text column is judged, frames
# read back and written again, and values the engine refuses. A fixed seed and 150 calls a
# road here (about 10 s each); for many more, with other seeds:
#   run <- wm_run(seed, calls, wm_write_project(), engine)
#   if (!is.null(run$problem)) wm_shrink(run$calls[seq_len(run$at)], project, engine)

for (road in names(engine_roads())) {
  test_that(paste("random writes leave what the model says in the identifier and its sets, on the",
                  road, "road"), {
    skip_without_engine()
    run <- wm_run(seed = 7037, calls = 150, project = wm_write_project(),
                  engine = engine_roads()[[road]])
    expect_null(run$problem,
                label = if (!is.null(run$at)) paste("call", run$at, wm_describe_call(run$calls[[run$at]])))
  })
}
