\name{LoadVorpaAndOpenProject}
\alias{LoadVorpaAndOpenProject}
\title{Load the Vorpa Engine and Open a Project}
\description{
  \code{\link{LoadVorpa}} followed by \code{\link{OpenProject}}.
}
\usage{
LoadVorpaAndOpenProject(path, projectPath)
}
\arguments{
  \item{path}{a character string: the path of the engine library.}
  \item{projectPath}{a character string: the project to open.}
}
\value{
  \code{TRUE} when both steps succeeded, otherwise \code{FALSE}.
}
\examples{
engine <- Sys.getenv("VORPA4R_ENGINE")
if (nzchar(engine)) {
  LoadVorpaAndOpenProject(engine,
                          system.file("extdata", "transport.json", package = "vorpa4r"))
  print(GetData("Budget"))
  CloseProject()
}
}
