# Each layer compiles against an include root that holds only the folders it may
# see, so an include that crosses a layer the wrong way fails to build.
set(CARMERGE_GAME_FOLDERS frame state board income progression engagement online ads ui)

function(carmerge_include_root name)
  set(root "${CMAKE_BINARY_DIR}/include_roots/${name}")
  file(MAKE_DIRECTORY "${root}")
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS "${root}/${folder}")
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
    endif()
  endforeach()
  set(CARMERGE_INCLUDE_ROOT_${name} "${root}" PARENT_SCOPE)
endfunction()

carmerge_include_root(engine engine)
carmerge_include_root(game engine ${CARMERGE_GAME_FOLDERS})
